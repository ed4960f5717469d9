import path from 'node:path';
import { BaseSequencer } from 'vitest/node';

type TestFiles = Parameters<BaseSequencer['sort']>[0];

// Seconds per file on 8 cores, four files at a time, in a whole clean run.
const MEASURED_SECONDS: Record<string, number> = {
  'touchScreen.e2e.ts': 222,
  'registration.e2e.ts': 179,
  'login.e2e.ts': 114,
  'circuitFaults.e2e.ts': 108,
  'faults.e2e.ts': 93,
  'shell.e2e.ts': 83,
  'schedule.e2e.ts': 82,
  'inspection.e2e.ts': 75,
  'items.e2e.ts': 71,
  'demo.e2e.ts': 71,
  'lists.e2e.ts': 57,
  'kitEditing.e2e.ts': 53,
  'scaleFaults.e2e.ts': 49,
  'history.e2e.ts': 47,
  'circuit.e2e.ts': 46,
  'consultation.e2e.ts': 33,
  'dashboard.e2e.ts': 25,
  'notifications.e2e.ts': 23,
  'settings.e2e.ts': 19,
  'serviceKey.e2e.ts': 14,
  'backendWait.e2e.ts': 13,
  'pagePolicy.e2e.ts': 6,
};

// The longest files start first, so the last to start are short ones and no worker runs on alone
// at the end. A fresh clone has no record of earlier runs (vitest would order by file size, and a
// short file can run long: the face sign-in tests), so the figures are kept here. A file not yet
// listed goes first.
export default class LongestFirst extends BaseSequencer {
  override async sort(files: TestFiles): Promise<TestFiles> {
    const seconds = (file: TestFiles[number]) => MEASURED_SECONDS[path.basename(file.moduleId)] ?? Number.MAX_SAFE_INTEGER;
    return [...files].sort((a, b) => seconds(b) - seconds(a));
  }
}
