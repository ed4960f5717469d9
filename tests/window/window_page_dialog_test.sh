#!/usr/bin/env bash
# A dialog of the page's own is no hang. The probe's page under a private Xvfb asks a confirm()
# (its thread then waits on the operator, as kit editing's leave question does):
#   1. left open 45 s, well past the window's 30 s grace, its web process is not replaced;
#   2. answered (Escape), the page goes on, then hangs for good: that hang is noticed and the
#      web process replaced.
# Screenshots are left in SCREENS_DIR.
#   window_page_dialog_test.sh PROBE SCREENS_DIR
set -uo pipefail
probe=$1 screens=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_frame.sh"
. "$here/screen_reading.sh"

for tool in Xvfb xdpyinfo xdotool import tesseract pgrep; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup)"; exit 1; }
done
start_display 1280x800 || exit 1

"$probe" dialog "$work/probe-data" >"$work/probe.out" 2>"$work/probe.err" </dev/null &
probe_pid=$!
pids+=($probe_pid)

said() { grep -q "$1" "$work/probe.err"; }
printed() { grep -q "$1" "$work/probe.out"; }
replacing() { said "web process has not answered for [0-9]* s; replacing it"; }
show_output() { grep -v -e '^$' -e 'WARNING' -e 'GLib-GObject' "$work/probe.out" "$work/probe.err" | tail -8 | sed 's/^/  | /'; }

check "the page asks its question" within 120 printed "call dialog_opening" || { show_output; exit 1; }
check "the question is on the screen" within 60 screen_reads "$screens/page-dialog-open.png" 'salvar' || show_output
first=$(web_process_of "$probe_pid")
check "the page has a web process" test -n "$first" || exit 1

# 1. Left open: the operator may read it for as long as they like.
sleep 45
check "no replacement while the question is open" bash -c "! grep -q 'replacing it' '$work/probe.err'" || show_output
check "the same web process serves the page" test "$(web_process_of "$probe_pid")" = "$first"

# 2. Answered, then the page hangs.
xdotool mousemove 640 400 key Escape
check "the question closes and the page goes on" within 30 printed "call dialog_closed" || show_output
check "the hang after it is noticed" within 90 replacing || show_output
check "a new web process serves the page" within 60 bash -c "now=\$(pgrep -P $probe_pid -f WebKitWebProcess | head -1); [[ -n \$now && \$now != $first ]]"
check "the probe is still running" kill -0 "$probe_pid"

echo "screenshots in $screens"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "window page dialog test passed"
