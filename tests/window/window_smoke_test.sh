#!/usr/bin/env bash
# Opens the kiosk window under a private Xvfb and checks what a person and
# the page would see:
#   1. without a display the program stops with status 101 and its report;
#   2. the probe host's page reaches the native side through the bridge
#      (answers, their order, dropped messages, secure origin, storage that
#      survives a restart);
#   3. the product's page, served from the compiled-in table, draws and
#      makes native calls;
#   4. the real program opens one full-screen window "velmora-kelto" with
#      its 32x32 icon, reports the unreachable update feed once and keeps
#      running.
# Screenshots are left in SCREENS_DIR.
#   window_smoke_test.sh PROGRAM PROBE SCREENS_DIR
set -uo pipefail
program=$1 probe=$2 screens=$3
work=$(mktemp -d)
mkdir -p "$screens"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
# Waits up to $1 seconds for the command to succeed.
wait_for() {
  local limit=$1; shift
  local tries=$((limit * 4))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

# The program's own storage goes below this test's folder.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1

# 1. No display.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$work/nodisplay.out" 2>"$work/nodisplay.err" </dev/null
status=$?
check "exit status 101 without a display (got $status)" test "$status" -eq 101
check "report on standard error without a display" \
  grep -q '^error while building the application: ' "$work/nodisplay.err"

# A private X server on a display it picks itself.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if ! wait_for 20 test -s "$work/display"; then
  echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=:$(cat "$work/display")

screen_colours() { import -window root "$1" 2>/dev/null && convert "$1" -format %k info: 2>/dev/null; }
screen_drawn() {  # more than a handful of colours: text, not a blank page
  local n
  n=$(screen_colours "$1") && [[ -n $n && $n -gt 8 ]]
}

# 2. The bridge, twice on the same storage.
for run in 0 1; do
  timeout 90 "$probe" bridge "$work/probe-data" "$run" >"$work/bridge$run.out" 2>"$work/bridge$run.err" </dev/null
  status=$?
  check "bridge probe run $run (status $status)" test "$status" -eq 0
  ((status == 0)) || { cat "$work/bridge$run.out"; tail -20 "$work/bridge$run.err"; }
done

# 3. The product's page with stand-in commands.
# A web engine's very first start on a machine can stall; one fresh second
# start is allowed before the checks count.
start_page_probe() {
  "$probe" page "$work/page-data" >"$work/page.out" 2>"$work/page.err" </dev/null &
  page_pid=$!
  pids+=($page_pid)
}
start_page_probe
if ! wait_for 120 grep -q '^call ' "$work/page.out"; then
  echo "note: no page call after 120 s; starting the page once more"
  tail -5 "$work/page.err"
  kill "$page_pid" 2>/dev/null; wait "$page_pid" 2>/dev/null
  start_page_probe
fi
check "the page makes a native call" wait_for 120 grep -q '^call ' "$work/page.out"
check "the page draws something" wait_for 90 screen_drawn "$screens/page.png"
kill "$page_pid" 2>/dev/null; wait "$page_pid" 2>/dev/null
sed -n 's/^call //p' "$work/page.out" | sort | uniq -c | sed 's/^/  page called /'

# 4. The real program.
"$program" >"$work/program.out" 2>"$work/program.err" </dev/null &
program_pid=$!
pids+=($program_pid)
main_window() { xwininfo -root -tree 2>/dev/null | awk '/"velmora-kelto": \(/ && !/10x10\+/ {print $1; exit}'; }
has_window() { [[ -n $(main_window) ]]; }
check "the program opens its window" wait_for 30 has_window
window=$(main_window)
if [[ -n $window ]]; then
  geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  check "the window covers the screen (got $geometry)" test "$geometry" = 1280x800
  check "the window's role is main" bash -c "xprop -id $window WM_WINDOW_ROLE | grep -q '\"main\"'"
  check "the window carries a 32x32 icon" bash -c "xprop -id $window _NET_WM_ICON | grep -q 'Icon (32 x 32)'"
else
  check "the program's window can be inspected" false
fi
# The update feed is out of reach here: one line on standard error, and the
# program keeps running.
check "the update check reports once" wait_for 60 grep -q '^Error during update: ' "$work/program.err"
sleep 2
check "no second update report" test "$(grep -c '^Error during update: ' "$work/program.err")" -eq 1
import -window root "$screens/program.png" 2>/dev/null
check "the program is still running" kill -0 "$program_pid"
check "the page's storage lives in the user's data folder" test -d "$XDG_DATA_HOME/velmora-kelto"
kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null

echo "screenshots in $screens"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "window smoke test passed"
