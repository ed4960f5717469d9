# A lock on a fixed loopback port that several window tests serve on (the build's backend address,
# the page's development server), sourced. lock_port PORT waits up to 600 s for it and holds it for
# this shell; release_port_lock gives it back.
port_lock=
lock_port() {
  local file=${TMPDIR:-/tmp}/kiosk-e2e-port-$1.lock deadline=$((SECONDS + 600)) owner
  while ! (set -C; echo "$$" >"$file") 2>/dev/null; do
    owner=$(cat "$file" 2>/dev/null)
    if [[ -z $owner ]] || ! kill -0 "$owner" 2>/dev/null; then rm -f "$file"; continue; fi
    ((SECONDS < deadline)) || return 1
    sleep 0.5
  done
  port_lock=$file
}
release_port_lock() {
  [[ -n $port_lock && $(cat "$port_lock" 2>/dev/null) == "$$" ]] && rm -f "$port_lock"
  port_lock=
}
