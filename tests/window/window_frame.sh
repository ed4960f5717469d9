# The frame of a window test, sourced: a work folder holding the program's user folders, the
# processes the test starts (ended when it exits), a count of failed checks and a private Xvfb.
# Needs SCREENS_DIR in $screens; KEEP_WORK=1 leaves the work folder.
work=$(mktemp -d)
mkdir -p "$screens"
pids=()
failures=0
exit_steps=()  # more to do on exit, after the processes have ended
cleanup() {
  local pid step
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; kill -CONT "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  for step in "${exit_steps[@]}"; do eval "$step"; done
  [[ -n ${KEEP_WORK:-} ]] && echo "work left in $work" || rm -rf "$work"
}
trap cleanup EXIT
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); return 1; fi
}

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The display has no GPU: Mesa draws in software, on one thread (its default of one per core cost
# more processor than everything else the window does).
export LP_NUM_THREADS=1
export NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1

# A private X server of WIDTHxHEIGHT on a display it picks itself; -noreset keeps it from
# resetting (and refusing clients meanwhile) each time its last client leaves.
start_display() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  local _
  for _ in $(seq 80); do [[ -s $work/display ]] && break; sleep 0.25; done
  [[ -s $work/display ]] || { echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=:$(cat "$work/display")
  for _ in $(seq 80); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.25; done
  echo "FAILED: the display takes no client"
  return 1
}

# The page's web process: the WebKitWebProcess child of the program.
web_process_of() { pgrep -P "$1" -f WebKitWebProcess | head -1; }
