#!/usr/bin/env bash
# The window never stays a dead frame. The real program under a private Xvfb draws its page (the
# server message, whose countdown moves every second); then its page's web process
#   1. is killed (kill -KILL): the window says so on standard error, a new web process draws the
#      page again and it moves;
#   2. is stopped (kill -STOP), as a web process hung in the media pipeline is: once it has not
#      answered for the grace period the window ends it, says so, and the page comes back.
# Screenshots are left in SCREENS_DIR.
#   window_watchdog_test.sh PROGRAM SCREENS_DIR
set -uo pipefail
program=$1 screens=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_frame.sh"
. "$here/screen_reading.sh"

for tool in Xvfb xdpyinfo import compare tesseract pgrep; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup)"; exit 1; }
done
start_display 1280x800 || exit 1

"$program" >"$work/program.out" 2>"$work/program.err" </dev/null &
program_pid=$!
pids+=($program_pid)

# The page draws and moves: a screenshot later than the one that read the server message differs
# from it (a dead frame never does).
page_moves() {  # screenshot
  screen_reads "$1" 'servidor' 'Vers' || return 1
  within 20 screen_differs "$1"
}
screen_differs() {  # earlier screenshot: the screen looks otherwise now
  local now=$work/now.png differing
  screen_shot "$now" && differing=$(compare -metric AE "$1" "$now" null: 2>&1)
  [[ -n $differing && ${differing%% *} != 0 ]]
}
replaced() {  # the web process before: another one serves the page
  local now
  now=$(web_process_of "$program_pid") && [[ -n $now && $now != "$1" ]]
}
said() { grep -q "$1" "$work/program.err"; }
show_errors() { grep -v -e '^$' -e 'WARNING' -e 'WebVTT' -e 'GLib-GObject' "$work/program.err" | tail -8 | sed 's/^/  | /'; }

if ! check "the page draws and moves" within 120 page_moves "$screens/watchdog-start.png"; then
  show_errors
  exit 1
fi
first=$(web_process_of "$program_pid")
check "the page has a web process" test -n "$first" || exit 1

# 1. Killed.
kill -KILL "$first"
check "the window says its web process ended" within 30 said "web process crashed; reloading the page"
check "a new web process serves the page" within 60 replaced "$first"
check "the page is drawn again and moves" within 120 page_moves "$screens/watchdog-after-kill.png" || show_errors

# 2. Stopped: it answers nothing, and nothing but the window's own watch can tell.
second=$(web_process_of "$program_pid")
if check "the page has a web process again" test -n "$second"; then
  kill -STOP "$second"
  exit_steps+=("kill -KILL $second 2>/dev/null")
  check "the window says its web process does not answer" within 90 said "web process has not answered for [0-9]* s; replacing it"
  check "the stopped web process is ended" within 30 bash -c "! kill -0 $second 2>/dev/null || [[ \$(ps -o stat= -p $second) == Z* ]]"
  check "a new web process serves the page" within 60 replaced "$second"
  check "the page is drawn again and moves" within 120 page_moves "$screens/watchdog-after-stop.png" || show_errors
fi
check "the program is still running" kill -0 "$program_pid"

echo "screenshots in $screens"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "window watchdog test passed"
