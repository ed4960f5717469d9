import { Avatar, AvatarFallback, AvatarImage } from '@/components/Avatar';
import { initials } from '@/layout/UserHeader';
import { flagColour, SurgeryTimeFlags } from './surgeryTimeFlag';
import type { InProgressRow } from './inProgressRows';
import { typeAvatarUrl } from './typeAvatarUrl';

const HEAD = 'px-3 py-2 text-xs font-medium uppercase text-gray-500';

export function InProgressSurgeriesTable({ surgeries }: { surgeries: InProgressRow[] }) {
  return (
    <div className="flex flex-col gap-4">
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <thead className="bg-gray-50">
            <tr>
              <th className={`${HEAD} text-left`}>Tipo</th>
              <th className={`${HEAD} text-left`}>Especialidade</th>
              <th className={`${HEAD} text-center`}>Centro Cirúrgico</th>
              <th className={`${HEAD} text-center`}>Sala de Cirurgia</th>
              <th className={`${HEAD} text-center`}>Qtd Kits</th>
              <th className={`${HEAD} text-center`}>Duração</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-gray-100">
            {surgeries.map((row) => (
              <tr key={row.id}>
                <td className="px-3 py-2">
                  <span className="flex items-center gap-2">
                    {/* The outside service may be out of reach; the initials then stay drawn locally. */}
                    <Avatar className="h-7 w-7">
                      <AvatarImage src={typeAvatarUrl(row.type, row.type_color)} alt="" />
                      <AvatarFallback className="text-xs text-white" style={{ background: row.type_color }}>
                        {initials(row.type)}
                      </AvatarFallback>
                    </Avatar>
                    {row.type}
                  </span>
                </td>
                <td className="px-3 py-2">{row.medicalSpecialty}</td>
                <td className="px-3 py-2 text-center">{row.surgery_center}</td>
                <td className="px-3 py-2 text-center">{row.surgery_room}</td>
                <td className="px-3 py-2 text-center font-bold">{row.qty_kits}</td>
                <td className="px-3 py-2 text-center font-medium" data-flag={row.flag} style={{ color: flagColour(row.flag) }}>
                  {row.duration}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <ul className="flex flex-wrap gap-x-6 gap-y-2 text-sm text-gray-600">
        {SurgeryTimeFlags.map(({ flag, name, value }) => (
          <li key={flag} className="flex items-center gap-2">
            <span className="h-3 w-3 rounded-full border-2" style={{ borderColor: value }} />
            {name}
          </li>
        ))}
      </ul>
    </div>
  );
}
