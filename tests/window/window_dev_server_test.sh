#!/usr/bin/env bash
# The development build's window under a private Xvfb, with the page's development server (Vite,
# as scripts/dev starts it) on its fixed port:
#   1. the development build loads its page from the server and keeps the server's hot-reload
#      channel open, and the page draws the program's version, which only a native command answers;
#   2. the production program beside the same server loads none of it: it draws its compiled-in
#      page and never connects to the server.
# Screenshots are left in SCREENS_DIR.
#   window_dev_server_test.sh DEV_PROGRAM PROGRAM UI_DIR BACKEND_URL SCREENS_DIR
set -uo pipefail
dev_program=$1 program=$2 ui_dir=$3 backend_url=$4 screens=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_frame.sh"
. "$here/screen_reading.sh"
. "$here/port_lock.sh"
exit_steps+=(release_port_lock)
dev_port=1420

for tool in Xvfb xdpyinfo import tesseract curl ss pgrep; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup)"; exit 1; }
done
start_display 1280x800 || exit 1
check "the development server's port $dev_port is free for this test" lock_port "$dev_port" || exit 1

# The server with the page's backend address, as scripts/dev starts it.
(cd "$ui_dir" && STRAPI_URL=$backend_url exec node_modules/.bin/vite --logLevel warn) >"$work/vite.out" 2>&1 </dev/null &
pids+=($!)
serves() { curl -fs "http://localhost:$dev_port/" | grep -q '/@vite/client'; }
vite_pid=$!
if ! check "the development server serves the page" within 60 serves || ! check "it is this test's server" kill -0 "$vite_pid"; then
  tail -5 "$work/vite.out"
  exit 1
fi

# A process's connections to the development server: those of its web engine's network process.
talks_to_server() {  # program pid
  local network
  network=$(pgrep -P "$1" -f WebKitNetworkProcess | head -1) && [[ -n $network ]] &&
    ss -tnpH state established "( dport = :$dev_port )" | grep -q "pid=$network,"
}
# The guest screens' foot line, read on its own (a live camera picture above it spoils the whole screen's reading).
never_said() { ! grep -q "$1" "$2"; }
never_talks_to_server() { ! talks_to_server "$1"; }
version_drawn() { area_reads "$1" 1280x44+0+756 'Vers[^0-9]*2[.,]?1[.,]?1'; }
show_run() { grep -v -e '^$' -e 'WARNING' -e 'WebVTT' -e 'GLib-GObject' "$work/$1.err" | tail -6 | sed 's/^/  | /'; }

# 1. The development build.
XDG_DATA_HOME=$work/dev-data "$dev_program" >"$work/dev.out" 2>"$work/dev.err" </dev/null &
dev_pid=$!
pids+=($dev_pid)
check "the development window draws the version a native command answered" \
  within 120 version_drawn "$screens/dev-server-page.png" || show_run dev
check "it holds the development server's hot-reload channel open" within 30 talks_to_server "$dev_pid"
check "it refused no page message" never_said 'page message from .* dropped' "$work/dev.err"
kill "$dev_pid" 2>/dev/null; wait "$dev_pid" 2>/dev/null

# 2. The production program beside the same server.
XDG_DATA_HOME=$work/data "$program" >"$work/program.out" 2>"$work/program.err" </dev/null &
program_pid=$!
pids+=($program_pid)
if check "the production window draws its own page" within 120 version_drawn "$screens/dev-server-production.png"; then
  check "it never connects to the development server" never_talks_to_server "$program_pid"
else
  show_run program
fi

echo "screenshots in $screens"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "window development server test passed"
