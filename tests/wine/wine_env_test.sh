#!/usr/bin/env bash
# The Wine test environment (scripts/wine-env) as the Windows tree's tests rely on it, run inside
# one: its server takes no pseudo-terminal a test opens as a COM port for its controlling terminal
# (it would be hung up, and signalled, at each line's end), a nested environment has a prefix and
# server of its own, and one whose server stops answering still ends, leaving nothing running.
# Usage: wine_env_test.sh WINE_ENV
set -uo pipefail
wine_env=$1
failures=0
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
[[ -f ${WINEPREFIX:-}/.kiosk-wine-env ]] || { echo "run inside scripts/wine-env"; exit 1; }

# The processes whose prefix is PREFIX (by their environment), or only its wineservers.
processes_of() {
  local p
  for p in /proc/[0-9]*; do
    [[ -z ${2:-} || $(cat "$p/comm" 2>/dev/null) == "$2" ]] || continue
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$1" && echo "${p#/proc/}"
  done
  return 0
}
controlling_tty() { cut -d' ' -f7 "/proc/$1/stat"; }  # 0: none

# A pseudo-terminal held open by a Linux program until its lease file goes; a COM port leads to it.
# The port is claimed as the Windows tests claim theirs (a claim file made only if it is not there),
# so a test running beside this one never gets this script's bytes on its line.
port=
for ((n = 2; n <= 255; n++)); do
  if (set -C; : >"$KIOSK_WINE_PORTS/claim-COM$n") 2>/dev/null; then port=COM$n; break; fi
done
[[ -n $port ]] || { echo "every COM port of the prefix is claimed"; exit 1; }
lease=$KIOSK_WINE_PORTS/lease-wine-env-test
touch "$lease"
python3 -c '
import os, pty, sys, time
master, slave = pty.openpty()
os.symlink(os.ttyname(slave), sys.argv[1] + ".new"); os.rename(sys.argv[1] + ".new", sys.argv[1])
while os.path.exists(sys.argv[2]): time.sleep(0.05)
' "$KIOSK_WINE_PORTS/$port" "$lease" &
relay=$!
for ((i = 0; i < 200; i++)); do [[ $(readlink "$KIOSK_WINE_PORTS/$port") == /dev/pts/* ]] && break; sleep 0.05; done
"$KIOSK_WINE" cmd /c "echo reading>$port" >/dev/null 2>&1
server=$(processes_of "$WINEPREFIX" wineserver64)
check "one server runs for the prefix" test "$(wc -w <<<"$server")" -eq 1
check "after a program wrote to a pseudo-terminal through $port, the server has no controlling terminal" \
  test "$(controlling_tty "$server")" -eq 0
rm -f "$lease"
wait "$relay"
ln -sfn /dev/null "$KIOSK_WINE_PORTS/$port"
rm -f "$KIOSK_WINE_PORTS/claim-$port"

# A nested environment: its own prefix, inside this run's folder, and its own server.
# (Into a file: a process left holding a pipe would hold the test.)
KIOSK_WINE_KEEP=0 timeout -k 5 120 "$wine_env" bash -c 'echo "$WINEPREFIX $KIOSK_WINESERVER_PID"; "$KIOSK_WINE" cmd /c echo started' \
  >"$KIOSK_WINE_RUN/nested-output" 2>/dev/null
read -r nested_prefix nested_server started <<<"$(tr '\r\n' '  ' <"$KIOSK_WINE_RUN/nested-output")"
check "a nested environment's prefix lies in this run's folder" test "${nested_prefix%/nested-*/prefix}" = "$KIOSK_WINE_RUN"
check "a nested environment has a server of its own" test "${nested_server:-x}" != "$server"
check "a Windows program runs in a nested environment" test "${started:-}" = started
check "a nested environment's folder is gone after it" test ! -e "${nested_prefix:-/nonexistent}"

# A nested environment whose server stops answering (as a hung session) still ends, within a bound.
start=$SECONDS
KIOSK_WINE_KEEP=0 timeout -k 5 120 "$wine_env" bash -c 'echo "$WINEPREFIX" >"$1"; kill -STOP "$KIOSK_WINESERVER_PID"
  "$KIOSK_WINE" cmd /c exit 0 &' _ "$KIOSK_WINE_RUN/stopped-prefix" >/dev/null 2>&1
status=$?
check "a nested environment whose server stopped answering ends within two minutes" test "$status" -lt 124
stopped=$(cat "$KIOSK_WINE_RUN/stopped-prefix" 2>/dev/null)
# The killed ones may take a moment to be gone.
gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ -z $(processes_of "${stopped:-/nonexistent}") ]] && return 0
    sleep 0.1
  done
  processes_of "$stopped" | xargs -r ps -o pid,stat,cmd -p
  return 1
}
check "nothing of its prefix is left running" gone
echo "the stopped session ended after $((SECONDS - start)) s"
((failures == 0))
