import { useEffect, useState } from 'react';
import { Clock, Thermometer } from 'lucide-react';
import { readThermometer, type ThermometerData } from '@/devices/thermometer';
import { formatDate } from '@/lib/formatDate';

export const NO_THERMOMETER_TEXT = 'Dados do termômetro não disponíveis';

export function ClockBar() {
  const [now, setNow] = useState(() => new Date());
  const [reading, setReading] = useState<ThermometerData>();

  useEffect(() => {
    const tick = setInterval(() => setNow(new Date()), 1000);
    // A failed read keeps whatever is on screen.
    const read = () => readThermometer().then(setReading, () => undefined);
    void read();
    const poll = setInterval(() => void read(), 60_000);
    return () => {
      clearInterval(tick);
      clearInterval(poll);
    };
  }, []);

  return (
    <div data-testid="clock-bar" className="flex w-full shrink-0 items-center justify-evenly bg-gray-100 py-1 text-sm short:py-0.5">
      <div className="flex items-center gap-2">
        <Clock size={16} />
        <b className="inline-block w-16">{formatDate(now, 'HH:mm:ss')}</b>
        <span>-</span>
        <span>{formatDate(now, 'P')}</span>
      </div>
      {reading ? (
        <div className="flex items-center gap-2">
          <Thermometer size={16} />
          <b>{String(reading.temperature)} ºC</b>
          <span>-</span>
          <span>{String(reading.humidity)}%</span>
        </div>
      ) : (
        <div>{NO_THERMOMETER_TEXT}</div>
      )}
    </div>
  );
}
