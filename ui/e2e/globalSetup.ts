import { missingBinaries } from './binaries';

// Fail the whole run at once, and loudly, when the programs under test were not built.
export default function setup() {
  const missing = missingBinaries();
  if (missing.length > 0) {
    throw new Error(
      `browser tests need the built programs; missing: ${missing.join(', ')}. ` +
        'Build them (scripts/build, or cmake --build <dir> --target devhost kiosk-content-service thermo-sim scale-sim) ' +
        'and point KIOSK_BUILD_DIR at that build directory.',
    );
  }
}
