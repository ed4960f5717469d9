import { isSameDay, startOfMonth } from 'date-fns';
import { Calendar } from '@/components/Calendar';
import { buttonStyles } from '@/components/Button';
import { cn } from '@/lib/cn';

// Seven days must fit the 14 rem column: smaller day cells than the form pickers.
const COMPACT = {
  weekday: 'w-8 text-[0.7rem] font-normal text-slate-500',
  day: 'h-8 w-8 p-0 text-center text-sm',
  day_button: cn(buttonStyles({ variant: 'ghost' }), 'h-8 w-8 p-0 font-normal'),
  selected: 'rounded-md !bg-blue-600 !text-slate-50 hover:bg-blue-600',
};

export function MiniCalendar({ date, onChange }: { date: Date; onChange: (date: Date) => void }) {
  return (
    <Calendar
      mode="single"
      required
      selected={date}
      month={date}
      onSelect={(day) => {
        if (day && !isSameDay(day, date)) onChange(day);
      }}
      onMonthChange={(month) => onChange(startOfMonth(month))}
      className="p-0"
      classNames={COMPACT}
    />
  );
}
