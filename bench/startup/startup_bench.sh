#!/usr/bin/env bash
# Start-up figures of the kiosk window under a private Xvfb (not run by the
# test suite):
#   - cold start to the page's first native call, for the product's page
#     (served from the compiled-in table, stand-in command bodies) and for a
#     bare page that calls at once;
#   - resident memory of the host process and of its web processes once the
#     product's page is up.
#   bench/startup/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-3}
probe=$build/tests/window/kiosk-window-probe
[[ -x $probe ]] || { echo "build kiosk-window-probe first ($probe)" >&2; exit 1; }
work=$(mktemp -d)
xvfb_pid=
cleanup() { [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

now_ms() { echo $(($(date +%s%N) / 1000000)); }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

# Milliseconds from launch to the first "call" line of the probe's page mode;
# leaves the memory figures of that run in $work/memory.
first_call_ms() {
  local data=$work/data-$RANDOM out=$work/out-$RANDOM
  local start pid
  start=$(now_ms)
  "$probe" page "$data" >"$out" 2>/dev/null &
  pid=$!
  until grep -q '^call ' "$out" 2>/dev/null; do sleep 0.01; done
  local elapsed=$(($(now_ms) - start))
  sleep 3  # let the page settle before reading memory
  local host web=0 child
  host=$(rss_kb "$pid")
  for child in $(pgrep -P "$pid"); do web=$((web + $(rss_kb "$child"))); done
  echo "$host $web" >"$work/memory"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$elapsed"
}

bare_page_ms() {
  local start
  start=$(now_ms)
  "$probe" bridge "$work/bare-$RANDOM" 0 >/dev/null 2>&1 || true
  echo $(($(now_ms) - start))
}

echo "runs: $runs"
for i in $(seq "$runs"); do
  ms=$(first_call_ms)
  read -r host web <"$work/memory"
  printf 'product page: first native call after %5d ms; host RSS %4d MB, web processes %4d MB\n' \
    "$ms" $((host / 1024)) $((web / 1024))
done
for i in $(seq "$runs"); do
  printf 'bare bridge page: launch to full bridge round (every check, then exit) %5d ms\n' "$(bare_page_ms)"
done
