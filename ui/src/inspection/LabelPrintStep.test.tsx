import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { invoke } from '@/lib/invoke';
import { AuthProvider } from '@/session/AuthProvider';
import { storeAuthUser } from '@/session/authStore';
import { sessionFixture } from '@/test/fixtures';
import { storeInspectionKit } from '@/kitInspection/inspectionKit';
import { InspectionRunProvider, useInspectionRun } from './inspectionRun';
import { KitLabel } from './KitLabel';
import { LabelPrintStep } from './LabelPrintStep';
import type { InspectedKit } from '@/kitInspection/types';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn() } }));
// The print dialog is not part of these tests: the label's frame "prints" at once, and in the kiosk
// window the shell then answers with the dialog's outcome (`dialogAnswer`).
let dialogAnswer: string | undefined;
let printsDone = 0;
const fakeFrame = {
  contentWindow: {
    print: () => {
      if (dialogAnswer) queueMicrotask(() => window.__kioskPrinted?.(dialogAnswer));
    },
  },
} as unknown as HTMLIFrameElement;
vi.mock('react-to-print', () => ({
  useReactToPrint:
    ({ print, onAfterPrint }: { print?: (frame: HTMLIFrameElement) => Promise<void>; onAfterPrint?: () => void }) =>
    async () => {
      await print?.(fakeFrame);
      onAfterPrint?.();
      printsDone += 1;
    },
}));

function inKioskWindow(answer: 'printed' | 'cancelled' | 'failed') {
  dialogAnswer = answer;
  window.webkit = { messageHandlers: { kiosk: { postMessage: () => undefined } } };
}

const kit: InspectedKit = {
  id: 7,
  name: 'Kit Laparoscopia',
  barcode: '76656c6d00000007',
  finalWeight: 4.2,
  kitItems: [{ id: 1, name: 'Pinça' }],
  location: { id: 2 },
  status: { id: 9 },
};

function signIn(locationId: number) {
  const session = sessionFixture();
  session.user.location = { ...session.user.location, id: locationId };
  storeAuthUser(session);
}

// The label step as reached in a visit that scanned, checked and weighed the kit.
function Visited() {
  const run = useInspectionRun();
  run.begin(kit.id);
  run.markItemsChecked();
  run.markWeighed();
  return <LabelPrintStep />;
}

function openLabelStep() {
  storeInspectionKit(kit);
  const router = createMemoryRouter(
    [
      {
        path: '/inspection',
        element: (
          <InspectionRunProvider steps={{ items: 2, weighing: 3 }}>
            <Visited />
          </InspectionRunProvider>
        ),
        children: [{ path: 'step-4' }],
      },
    ],
    { initialEntries: ['/inspection/step-4'] },
  );
  render(
    <AuthProvider>
      <RouterProvider router={router} />
    </AuthProvider>,
  );
}

const statusSaves = () =>
  vi
    .mocked(invoke)
    .mock.calls.filter(([command]) => command === 'save')
    .map(([, args]) => (args as { input: { body: unknown } }).input.body);

beforeEach(() => {
  dialogAnswer = undefined;
  printsDone = 0;
  delete window.webkit;
  vi.mocked(toast.error).mockReset();
  vi.mocked(toast.info).mockReset();
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockResolvedValue({ data: { id: 7, status: { label: 'Esterilização' } } });
});

async function printTimes(prints: number) {
  const print = await screen.findByRole('button', { name: 'Imprimir Etiqueta' });
  for (let i = 0; i < prints; i++) {
    await waitFor(() => expect(print).toBeEnabled());
    await userEvent.setup().click(print);
    await waitFor(() => expect(printsDone).toBe(i + 1));
  }
  await waitFor(() => expect(print).toBeEnabled());
}

describe('label step', () => {
  it.each([
    // A second print finds the kit already in sterilization: nothing more is saved.
    ['Inspection', 2, 2, [{ status: 4 }]],
    ['Stock', 3, 1, []],
    ['Cleaning', 1, 1, []],
  ])('at a kiosk of %s (location %i), %i print(s) send %j', async (_place, locationId, prints, expected) => {
    signIn(locationId);
    openLabelStep();
    await printTimes(prints);
    await waitFor(() => expect(statusSaves()).toEqual(expected));
    if (expected.length > 0) expect(JSON.parse(localStorage.getItem('inspection-kit')!).status.id).toBe(4);
  });

  it.each([
    ['sent to the printer', 'printed', [{ status: 4 }], undefined, undefined],
    // The kit rightly stays put, and the operator is told that nothing was printed.
    ['cancelled in the dialog', 'cancelled', [], undefined, 'Impressão cancelada: nenhuma etiqueta foi impressa.'],
    ['failed', 'failed', [], 'A etiqueta não foi impressa. Verifique a impressora e tente novamente.', undefined],
  ] as const)(
    'in the kiosk window, a label %s (the shell says "%s") at the Inspection kiosk',
    async (_case, answer, expected, message, note) => {
      inKioskWindow(answer);
      signIn(2);
      openLabelStep();
      await printTimes(1);
      if (message) expect(toast.error).toHaveBeenCalledWith(message);
      else expect(toast.error).not.toHaveBeenCalled();
      if (note) expect(toast.info).toHaveBeenCalledWith(note);
      else expect(toast.info).not.toHaveBeenCalled();
      expect(statusSaves()).toEqual(expected);
    },
  );
});

describe('KitLabel', () => {
  it('counts a single item as "1 itens" and names the kit', () => {
    render(<KitLabel button={<button>imprimir</button>} qrCodeText="76656c6d00000007" kitName="Kit Ortopedia" kitItensCount={1} />);
    expect(screen.getByTestId('kit-label')).toHaveTextContent('Kit Ortopedia1 itens');
  });

  it('prints a kit without barcode without a QR image and says why on the console', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<KitLabel button={<button>imprimir</button>} qrCodeText="" kitName="Kit Sem Código" kitItensCount={2} />);
    await waitFor(() => expect(errors).toHaveBeenCalledWith('Failed to generate QR code:', expect.any(Error)));
    expect(screen.getByTestId('kit-label').querySelector('img[alt="QR Code"]')).toBeNull();
    expect(screen.getByRole('button', { name: 'imprimir' })).toBeEnabled();
    errors.mockRestore();
  });
});
