import { useState } from 'react';
import { useNavigate } from 'react-router';
import { Dialog } from 'primereact/dialog';
import { ConfirmDialog } from 'primereact/confirmdialog';
import { Info, Pencil, Trash2 } from 'lucide-react';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/Tabs';
import { ColorSquare } from './ColorSquare';
import { ReservedKitsGrid } from '@/surgeries/ReservedKitsGrid';
import { SurgeryDetails } from '@/surgeries/SurgeryDetails';
import type { NamedRecord, SurgeryEvent, SurgeryKit } from '@/surgeries/types';

export type ReservationDialogProps = {
  opened: boolean;
  event?: SurgeryEvent;
  handleDelete: (id: string) => void;
  onClose?: () => void;
};

function IconButton({ label, onClick, children }: { label: string; onClick: () => void; children: React.ReactNode }) {
  return (
    <button type="button" aria-label={label} onClick={onClick} className="rounded-full p-2 text-slate-600 hover:bg-slate-100">
      {children}
    </button>
  );
}

export function ReservationDialog({ opened, event, handleDelete, onClose }: ReservationDialogProps) {
  const navigate = useNavigate();
  const [visible, setVisible] = useState(opened);
  const [confirming, setConfirming] = useState(false);
  if (!event) return null;
  const id = String(event.resource.id ?? '');
  const surgeryType = event.resource.surgeryType as NamedRecord | undefined;
  const future = !!event.start && event.start.getTime() > Date.now();
  const close = () => {
    setVisible(false);
    onClose?.();
  };

  return (
    <>
      <Dialog
        visible={visible && opened}
        onHide={close}
        style={{ width: '70rem', maxWidth: '95vw' }}
        header={
          <span className="flex items-center gap-3 text-2xl font-semibold">
            <ColorSquare color={surgeryType?.color} size={20} className="rounded" />
            {event.title}
          </span>
        }
        icons={
          future ? (
            <>
              <IconButton label="Editar reserva" onClick={() => navigate(`/schedule/edit/${id}`)}>
                <Pencil size={18} />
              </IconButton>
              <IconButton label="Excluir reserva" onClick={() => setConfirming(true)}>
                <Trash2 size={18} />
              </IconButton>
            </>
          ) : null
        }
      >
        <Tabs defaultValue="general">
          <TabsList>
            <TabsTrigger value="general">Geral</TabsTrigger>
            <TabsTrigger value="kits">Kits{'\u00a0'}Reservados</TabsTrigger>
          </TabsList>
          <TabsContent value="general" className="pt-4">
            <SurgeryDetails event={event} />
          </TabsContent>
          <TabsContent value="kits" className="pt-4">
            <ReservedKitsGrid kits={event.resource.kits as SurgeryKit[] | undefined} />
          </TabsContent>
        </Tabs>
      </Dialog>
      <ConfirmDialog
        visible={confirming}
        onHide={() => setConfirming(false)}
        header="Excluir Reserva"
        icon={<Info size={24} />}
        message="Essa exclusão deletará toda a reserva, deseja continuar?"
        defaultFocus="reject"
        acceptClassName="p-button-danger"
        accept={() => handleDelete(id)}
      />
    </>
  );
}
