import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// The content service must listen on the page's fixed backend port, so runs started from
// different shells at the same time take turns; a lock left by a dead process is taken over.
export async function lockPort(port: string, timeoutMs = 600_000): Promise<() => void> {
  const file = path.join(os.tmpdir(), `kiosk-e2e-port-${port}.lock`);
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      fs.writeFileSync(file, String(process.pid), { flag: 'wx' });
      return () => fs.rmSync(file, { force: true });
    } catch {
      const owner = Number(fs.readFileSync(file, 'utf8').trim() || '0');
      if (owner === process.pid || !owner || !alive(owner)) {
        fs.rmSync(file, { force: true });
        continue;
      }
      if (Date.now() > deadline) throw new Error(`port ${port} stayed locked by process ${owner}`);
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  }
}
