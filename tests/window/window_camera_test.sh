#!/usr/bin/env bash
# Takes a kit photo through the product's page in the real window under a
# private Xvfb: the web engine's mock camera stands in for the scale camera,
# the camera permission comes from the shell's rule for the application's
# origin, and the probe host decodes the photo the page stored.
#   window_camera_test.sh PROBE SCREENS_DIR
set -uo pipefail
probe=$1 screens=$2
work=$(mktemp -d)
mkdir -p "$screens"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The display has no GPU: Mesa draws in software. Its default of one drawing thread per core
# cost more processor than everything else the window does; one thread keeps up with a kiosk page.
export LP_NUM_THREADS=1
export NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 80); do [[ -s $work/display ]] && break; sleep 0.25; done
if [[ ! -s $work/display ]]; then
  echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=:$(cat "$work/display")

# A web engine's very first start on a machine can stall; one fresh second start is allowed.
for attempt in 1 2; do
  timeout 150 "$probe" "$work/data-$attempt" "$screens/camera-photo.png" >"$work/probe.out" 2>"$work/probe.err" </dev/null &
  probe_pid=$!
  pids+=($probe_pid)
  wait "$probe_pid"
  status=$?
  grep -E '^(photo|page reported|the |camera probe|window closed)' "$work/probe.out"
  ((status == 124 && attempt == 1)) && { echo "note: the probe stalled; starting it once more"; continue; }
  break
done
if ((status != 0)); then
  echo "FAILED: camera probe (status $status)"
  tail -20 "$work/probe.out"; tail -20 "$work/probe.err"
  exit 1
fi
echo "window camera test passed; photo in $screens/camera-photo.png"
