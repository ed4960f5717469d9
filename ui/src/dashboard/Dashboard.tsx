import type { ReactNode } from 'react';
import { Button } from '@/components/Button';
import { DashboardPanel } from './DashboardPanel';
import { ExampleTag } from './ExampleTag';
import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import { InProgressSurgeriesTable } from './InProgressSurgeriesTable';
import { roomsInUse, surgeryCenterSlices, timeFlagSlices } from './inProgressRows';
import { KitSummaryChart } from './KitSummaryChart';
import { KIT_SUMMARY_EXAMPLE } from './kitSummaryExample';
import { StatCard } from './StatCard';
import { SurgeryReportPie } from './SurgeryReportPie';
import { useDashboardData } from './useDashboardData';

// Fixed illustrations: the system holds no figure for them, so they carry an "exemplo" tag.
const USED_KITS_CHANGE_EXAMPLE = '+19%';
const EXTERNAL_SUPPLIER_KITS_EXAMPLE = 288;

function CardRow({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-3">
      <h2 className="text-xl font-bold">{title}</h2>
      <div className="grid grid-cols-3 gap-4">{children}</div>
    </div>
  );
}

function ReadFailure({ failed, onRetry }: { failed: string[]; onRetry: () => void }) {
  return (
    <div role="alert" className="flex items-center justify-between gap-4 rounded-xl border border-red-200 bg-red-50 px-4 py-3 text-red-800">
      <p>
        Não foi possível ler alguns dados do painel: <b>{failed.join(', ')}</b>. Os demais valores estão abaixo.
      </p>
      <Button variant="outline" size="lg" onClick={onRetry}>
        Tentar novamente
      </Button>
    </div>
  );
}

export function Dashboard() {
  const data = useDashboardData();
  if (data.isLoading) {
    return (
      <div className="flex items-center justify-center py-12">
        <HeartbeatLoader />
      </div>
    );
  }
  const rows = data.inProgressSurgeries;

  return (
    <div className="flex flex-col gap-6 rounded-xl bg-gray-100 p-4">
      {data.failed.length > 0 && <ReadFailure failed={data.failed} onRetry={() => void data.retry()} />}
      <CardRow title="CME - Estoque">
        <StatCard title="Estoque / Arsenal" subtitle="Total de Kits" value={data.totalKits} />
        <StatCard
          title="Disponíveis no Estoque"
          subtitle="Total de Kits"
          info="Não estão reservados no momento"
          value={data.availableKits}
          maxValue={data.totalKits}
        />
        <StatCard
          title="Kits Utilizados"
          subtitle="Total de Kits"
          info="Nas últimas 24 horas"
          value={data.usedKits}
          badge={USED_KITS_CHANGE_EXAMPLE}
          example="badge"
        />
      </CardRow>
      <CardRow title="CME - Esterilização">
        <StatCard title="Em Processo" subtitle="Total de Kits" info="Esterilização / Autoclave" value={data.sterilizationKits} />
        <StatCard title="Aguardando Esterilização" subtitle="Total de Kits" value={data.waitingSterilizationKits} />
        <StatCard title="Fornecedores Externos" subtitle="Total de Kits" value={EXTERNAL_SUPPLIER_KITS_EXAMPLE} example="value" />
      </CardRow>
      <CardRow title="Centro Cirúrgico">
        <StatCard
          title="Cirurgias Realizadas"
          subtitle="Total de Cirurgias"
          info="No dia"
          value={data.surgeriesFinishedToday}
          maxValue={data.surgeriesToday}
        />
        <StatCard
          title="Salas Cirúrgicas em Uso"
          subtitle="Total de Salas"
          info="Nesse momento"
          value={rows && roomsInUse(rows)}
          maxValue={data.totalRooms}
        />
        <StatCard title="Tempo Médio de Cirurgia" subtitle="Tempo" value={data.surgeryAvarageTime} />
      </CardRow>
      <DashboardPanel title="Resumo de Kits" aside={<ExampleTag>dados de exemplo</ExampleTag>}>
        <KitSummaryChart data={KIT_SUMMARY_EXAMPLE} />
      </DashboardPanel>
      <div className="grid grid-cols-1 gap-4 2xl:grid-cols-2">
        <DashboardPanel title="Cirurgias em Andamento">
          {rows ? (
            <InProgressSurgeriesTable surgeries={rows} />
          ) : (
            <p className="text-gray-500">Não foi possível ler as cirurgias em andamento.</p>
          )}
        </DashboardPanel>
        <DashboardPanel title="Relatório do Centro Cirúrgico">
          {rows ? (
            <div className="flex gap-4">
              <SurgeryReportPie data={timeFlagSlices(rows)} />
              <SurgeryReportPie data={surgeryCenterSlices(rows)} />
            </div>
          ) : (
            <p className="text-gray-500">Não foi possível ler as cirurgias em andamento.</p>
          )}
        </DashboardPanel>
      </div>
    </div>
  );
}
