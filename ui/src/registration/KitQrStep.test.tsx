import { render, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { invoke } from '@/lib/invoke';
import { KitQrStep } from './KitQrStep';
import { CODE_CHECK_FAILED } from '@/codes/codeHolder';
import { KIT_BARCODE_KEY } from './kitBarcode';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const goTo = vi.fn();
vi.mock('@/wizard/useGoToStep', () => ({ useGoToStep: () => goTo }));
// The stored registration as the step sees it, and the reader's codes, driven by the test.
const stored = { loaded: false, kit: undefined as unknown };
vi.mock('./useStoredKit', () => ({ useStoredKit: () => stored }));
let deliver: (code: string) => void = () => {};
vi.mock('@/kitSteps/useNewCode', () => ({ useNewCode: (handle: (code: string) => void) => void (deliver = handle) }));

const CODE = '76656c6d-AB-CD';

beforeEach(() => {
  goTo.mockReset();
  vi.mocked(toast.error).mockReset();
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockResolvedValue({ data: [], meta: { pagination: { total: 0 } } });
  stored.loaded = false;
  stored.kit = undefined;
});

describe('kit registration scan step', () => {
  it('keeps a code read before the stored registration is known and starts with it once it is', async () => {
    const view = render(<KitQrStep />);
    deliver(CODE);
    expect(invoke).not.toHaveBeenCalled();
    stored.loaded = true;
    view.rerender(<KitQrStep />);
    await waitFor(() => expect(goTo).toHaveBeenCalledWith(2));
    expect(localStorage.getItem(KIT_BARCODE_KEY)).toBe(CODE);
  });

  it('leaves an early code to the operator when a registration is stored', async () => {
    const view = render(<KitQrStep />);
    deliver(CODE);
    stored.loaded = true;
    stored.kit = { name: 'Kit guardado' };
    view.rerender(<KitQrStep />);
    await waitFor(() => expect(view.getByText('Você deseja iniciar um novo cadastro?')).toBeInTheDocument());
    expect(invoke).not.toHaveBeenCalled();
    expect(goTo).not.toHaveBeenCalled();
  });

  it('says so when the code cannot be checked, and stays', async () => {
    stored.loaded = true;
    vi.mocked(invoke).mockRejectedValue('Failed to fetch data from Strapi: 500');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<KitQrStep />);
    deliver(CODE);
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(CODE_CHECK_FAILED));
    expect(goTo).not.toHaveBeenCalled();
  });
});
