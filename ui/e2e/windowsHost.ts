// The browser tests against the Windows devhost (devhost.exe under Wine). KIOSK_E2E_WINDOWS_DIR
// names the Windows build tree; the run must be inside scripts/wine-env, whose prefix maps every
// COM port to a link in $KIOSK_WINE_PORTS. The content service and the simulators stay the
// Linux programs: only devhost, with the native command layer behind it, is the Windows one.
import fs from 'node:fs';
import path from 'node:path';
import { UI_DIR, WINDOWS_DIR } from './binaries';

export const ON_WINDOWS_HOST = WINDOWS_DIR !== undefined;

// Starts a Windows program under Wine; it refuses to run outside scripts/wine-env.
const WINE_RUN = path.resolve(UI_DIR, '../scripts/wine-run');

// How to start a program of the Windows tree: wine-run execs wine64, which becomes the Windows
// process itself, so a signal to the started process reaches the program.
export function underWine(file: string, args: string[]): { file: string; args: string[] } {
  return { file: WINE_RUN, args: [file, ...args] };
}

// A Linux path as the Windows program must be given it: Wine shows the root as drive Z:.
export function windowsPath(unixPath: string): string {
  return 'Z:' + path.resolve(unixPath).replaceAll('/', '\\');
}

// The same numbering as the Windows ctest programs (tests/devices/host_line.hpp): COM1 is left to
// programs that open the default port, and a number is taken by creating claim-COMn exclusively,
// so every user of the session's prefix gets a port of its own.
const FIRST_CLAIMED_PORT = 2;
const LAST_PORT = 255;

export type ComPort = {
  name: string;
  // Leads the port to a pseudo-terminal (given by any path that resolves to it).
  attach: (terminal: string) => void;
  // Leads the port to /dev/null again: it opens, but takes no line settings, like a port whose
  // adapter was pulled out.
  detach: () => void;
  release: () => void;
};

export function claimComPort(): ComPort {
  const ports = process.env.KIOSK_WINE_PORTS;
  if (!ports) throw new Error('KIOSK_WINE_PORTS is not set: run the Windows browser tests through scripts/wine-env');
  for (let n = FIRST_CLAIMED_PORT; n <= LAST_PORT; n++) {
    const claim = path.join(ports, `claim-COM${n}`);
    try {
      fs.closeSync(fs.openSync(claim, 'wx'));
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code === 'EEXIST') continue;
      throw error;
    }
    const link = path.join(ports, `COM${n}`);
    // Replaced by a rename, so Wine never finds the link missing (it would then open the port
    // as some other device).
    const pointAt = (target: string) => {
      const next = `${link}.next`;
      fs.rmSync(next, { force: true });
      fs.symlinkSync(target, next);
      fs.renameSync(next, link);
    };
    let released = false;
    return {
      name: `COM${n}`,
      // Wine is given the terminal itself, not a chain of links.
      attach: (terminal) => pointAt(fs.realpathSync(terminal)),
      detach: () => pointAt('/dev/null'),
      release: () => {
        if (released) return;
        released = true;
        pointAt('/dev/null');
        fs.rmSync(claim, { force: true });
      },
    };
  }
  throw new Error('every COM port of the Wine prefix is claimed');
}
