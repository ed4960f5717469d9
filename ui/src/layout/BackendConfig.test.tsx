import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { STRAPI_URL } from '@/lib/env';
import { useBackendConfig } from '@/session/backendConfigContext';
import { startConfigRead } from '@/session/useConfigRecord';
import { BackendConfig } from './BackendConfig';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

const UNREACHABLE = 'Não foi possível conectar ao servidor';
const REFUSED = 'O servidor não aceitou a chave de serviço deste kelto';
const NO_SERVER = "error sending request: Couldn't connect to server";

type Answer = { ok: true; value: unknown } | { ok: false; error: unknown } | 'never';
let configAnswers: Answer[];
const configReads = () => invokeMock.mock.calls.filter(([command]) => command === 'get').length;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  configAnswers = [];
  invokeMock.mockReset();
  invokeMock.mockImplementation(async (command: string) => {
    if (command === 'plugin:app|version') return '2.1.1';
    const answer = configAnswers.shift() ?? { ok: false, error: NO_SERVER };
    if (answer === 'never') return new Promise(() => undefined);
    if (answer.ok) return answer.value;
    throw answer.error;
  });
});
afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function Page() {
  const record = useBackendConfig();
  return <p data-testid="page">intervalo {String(record.schedule_minimum_interval)}</p>;
}

async function mount() {
  render(
    <BackendConfig>
      <Page />
    </BackendConfig>,
  );
  await act(async () => undefined);
}

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

describe('BackendConfig', () => {
  it('draws nothing while the first read runs, then the page with the record', async () => {
    let answer: (value: unknown) => void = () => undefined;
    invokeMock.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const { container } = render(
      <BackendConfig>
        <Page />
      </BackendConfig>,
    );
    await advance(5_000);
    expect(container).toBeEmptyDOMElement();
    await act(async () => answer({ data: { schedule_minimum_interval: 30 } }));
    expect(screen.getByTestId('page')).toHaveTextContent('intervalo 30');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows the address while the server is out of reach and retries after 2, 4 and 8 s until the record arrives', async () => {
    configAnswers = [
      { ok: false, error: NO_SERVER },
      { ok: false, error: NO_SERVER },
      { ok: false, error: NO_SERVER },
      { ok: true, value: { data: { schedule_minimum_interval: 45 } } },
    ];
    await mount();
    expect(screen.getByRole('alert')).toHaveTextContent(UNREACHABLE);
    expect(screen.getByRole('alert')).toHaveTextContent(STRAPI_URL);
    expect(screen.getByText('Nova tentativa em 2 s')).toBeInTheDocument();
    expect(screen.queryByTestId('page')).toBeNull();
    expect(configReads()).toBe(1);

    await advance(1_900);
    expect(configReads()).toBe(1);
    await advance(100);
    expect(configReads()).toBe(2);
    await advance(3_900);
    expect(configReads()).toBe(2);
    expect(screen.getByText('Nova tentativa em 1 s')).toBeInTheDocument();
    await advance(100);
    expect(configReads()).toBe(3);
    await advance(7_900);
    expect(configReads()).toBe(3);
    expect(screen.queryByTestId('page')).toBeNull();
    await advance(100);
    expect(configReads()).toBe(4);
    expect(screen.getByTestId('page')).toHaveTextContent('intervalo 45');
    expect(screen.queryByRole('alert')).toBeNull();

    await advance(120_000);
    expect(configReads()).toBe(4);
  });

  it('never waits more than 30 s between tries', async () => {
    await mount();
    await advance(2_000 + 4_000 + 8_000 + 16_000);
    expect(configReads()).toBe(5);
    await advance(29_900);
    expect(configReads()).toBe(5);
    await advance(100);
    expect(configReads()).toBe(6);
    await advance(30_000);
    expect(configReads()).toBe(7);
  });

  it('says the service key is refused and keeps retrying', async () => {
    configAnswers = [
      { ok: false, error: 'Failed to fetch data from Strapi: 401 Unauthorized' },
      { ok: false, error: 'Failed to fetch data from Strapi: 403 Forbidden' },
      { ok: false, error: NO_SERVER },
    ];
    await mount();
    expect(screen.getByRole('alert')).toHaveTextContent(REFUSED);
    expect(screen.getByRole('alert')).toHaveTextContent(STRAPI_URL);
    await advance(2_000);
    expect(configReads()).toBe(2);
    expect(screen.getByRole('alert')).toHaveTextContent(REFUSED);
    await advance(4_000);
    expect(configReads()).toBe(3);
    expect(screen.getByRole('alert')).toHaveTextContent(UNREACHABLE);
  });

  it('"Tentar novamente" reads at once, and is disabled while the read runs', async () => {
    configAnswers = [{ ok: false, error: NO_SERVER }, 'never'];
    await mount();
    const retry = screen.getByRole('button', { name: 'Tentar novamente' });
    expect(retry).toBeEnabled();
    fireEvent.click(retry);
    await act(async () => undefined);
    expect(configReads()).toBe(2);
    expect(retry).toBeDisabled();
    expect(screen.getByText('Tentando conectar...')).toBeInTheDocument();
  });

  it('counts a read that never answers as failed, and still takes its late answer', async () => {
    let answerLate: (value: unknown) => void = () => undefined;
    invokeMock.mockImplementationOnce(() => new Promise((resolve) => (answerLate = resolve)));
    const { container } = render(
      <BackendConfig>
        <Page />
      </BackendConfig>,
    );
    await advance(9_900);
    expect(container).toBeEmptyDOMElement();
    await advance(100);
    expect(screen.getByRole('alert')).toHaveTextContent(UNREACHABLE);
    await advance(2_000);
    expect(configReads()).toBe(2);
    await act(async () => answerLate({ data: { schedule_minimum_interval: 15 } }));
    expect(screen.getByTestId('page')).toHaveTextContent('intervalo 15');
  });

  it('draws the page in its very first render when the read started with the page has already answered', async () => {
    configAnswers = [{ ok: true, value: { data: { schedule_minimum_interval: 15 } } }];
    startConfigRead();
    await act(async () => undefined);
    render(
      <BackendConfig>
        <Page />
      </BackendConfig>,
    );
    expect(screen.getByTestId('page')).toHaveTextContent('intervalo 15');
    expect(configReads()).toBe(1);
  });

  it('takes a failed read started with the page as the first try and retries after 2 s', async () => {
    configAnswers = [
      { ok: false, error: NO_SERVER },
      { ok: true, value: { data: { schedule_minimum_interval: 20 } } },
    ];
    startConfigRead();
    await act(async () => undefined);
    await mount();
    expect(screen.getByRole('alert')).toHaveTextContent(UNREACHABLE);
    expect(configReads()).toBe(1);
    await advance(2_000);
    expect(screen.getByTestId('page')).toHaveTextContent('intervalo 20');
    expect(configReads()).toBe(2);
  });
});
