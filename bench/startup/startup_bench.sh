#!/usr/bin/env bash
# Start-up figures under a private Xvfb, measured side by side in one run (not
# run by the test suite):
#   - the real program, from launch to its first drawn screen, against a
#     content service at the program's built-in backend address;
#   - a bare WebKitGTK window that draws one line of text, the same way;
#   - the ratio of the two, and the resident memory of each host process and
#     of the processes it started (the web engine's), a few seconds after the
#     screen is drawn.
# "Drawn" is the first moment the screen shows more than a handful of
# colours (text and pictures, not a blank window), watched every 10 ms.
# Then three starts of traced-kiosk (the program with its page console shown) give where the
# time goes, from the page's start-up marks: navigation, page code started, networks ready, first
# screen, and when the screen was seen drawn (the web engine gives no timing of the page script).
# The screens of the last run, as they were when counted as drawn, are left in
# BUILD_DIR/bench/startup/screens. With STRAPI_API_KEY in the build, the service takes that key and the first
# screen is the settings screen; without one the kiosk's reads are refused and
# its first screen is the message that says so.
#   bench/startup/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-5}
program=$build/src/app/velmora-kelto
bare=$build/bench/startup/bare-webkit-window
watch=$build/bench/startup/first-draw-watch
service=$build/backend/kiosk-content-service
for file in "$program" "$bare" "$watch" "$service"; do
  [[ -x $file ]] || { echo "build $file first (cmake --build $build)" >&2; exit 1; }
done
setting() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"; }
address=$(setting STRAPI_URL)
address=${address:-http://127.0.0.1:1337}
key=$(setting STRAPI_API_KEY)

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

hostport=${address#*://}
hostport=${hostport%%/*}
host=${hostport%:*} port=${hostport##*:}
if (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; then
  echo "something already listens on $address (the program's backend address); stop it first" >&2
  exit 1
fi
CONTENT_SERVICE_KEY=${key:-$(head -c 24 /dev/urandom | base64)} CONTENT_JWT_SECRET=$(head -c 24 /dev/urandom | base64) \
  "$service" --host "$host" --port "$port" --db "$work/content.db" --media-dir "$work/media" --seed test \
  >"$work/service.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q 'listening on' "$work/service.out" 2>/dev/null && break; sleep 0.1; done
grep -q 'listening on' "$work/service.out" || { echo "the content service did not start" >&2; cat "$work/service.out" >&2; exit 1; }
if [[ -n $key ]]; then first_screen="the settings screen"; else first_screen="the refused-key message (the build has no STRAPI_API_KEY)"; fi

screens=$build/bench/startup/screens
mkdir -p "$screens"

# The watcher's output for one start in a fresh home (no stored settings, an empty web cache).
# SHOT names the file for the screen counted as drawn.
watch_start() {
  local home=$work/home-$RANDOM
  mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
  HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
    XDG_RUNTIME_DIR=$home/runtime FIRST_DRAW_SHOT=${SHOT:-} "$watch" 8 60 3 -- "$@" 2>"${ERRORS:-/dev/null}" </dev/null || true
}

# One start: "MS HOST_KB CHILDREN_KB".
measure() {
  local out ms memory
  out=$(watch_start "$@")
  ms=$(sed -n 's/^drawn //p' <<<"$out")
  memory=$(sed -n 's/^memory //p' <<<"$out")
  echo "${ms:-none} ${memory:-0 0}"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : 0) }'; }

echo "program: $program against a content service at $address; its first screen: $first_screen"
echo "bare window: $bare (one line of text); $runs runs each, taken in turns after one start of each to warm up"
measure "$program" >/dev/null
measure "$bare" >/dev/null
: >"$work/program" && : >"$work/bare"
for run in $(seq "$runs"); do
  read -r p_ms p_host p_web < <(SHOT=$screens/program.ppm measure "$program")
  read -r b_ms b_host b_web < <(SHOT=$screens/bare-window.ppm measure "$bare")
  echo "$p_ms $p_host $p_web" >>"$work/program"
  echo "$b_ms $b_host $b_web" >>"$work/bare"
  printf 'run %d: program drawn after %6s ms (host %4d MB, web processes %4d MB); bare window after %6s ms (host %4d MB, web processes %4d MB)\n' \
    "$run" "$p_ms" $((p_host / 1024)) $((p_web / 1024)) "$b_ms" $((b_host / 1024)) $((b_web / 1024))
done
if grep -q '^none' "$work/program" "$work/bare"; then
  echo "some starts never drew their screen within 60 s; no figures" >&2
  exit 1
fi
# Where the time goes, from the page's own start-up marks (the program with its page console shown):
# script arrived, page code started, face library ready, weights arrived, networks ready, first screen,
# in ms after the launch.
traced=$build/bench/startup/traced-kiosk
breakdown() {
  local out launched line drawn
  # The page's console lines come on standard error.
  out=$(ERRORS=/dev/stdout watch_start "$traced")
  launched=$(sed -n 's/^launched //p' <<<"$out")
  line=$(grep -ao 'kiosk start-up: {.*}' <<<"$out" | head -1 | sed 's/^kiosk start-up: //' || true)
  drawn=$(sed -n 's/^drawn //p' <<<"$out")
  [[ -n $launched && -n $line ]] || { echo "none"; return; }
  echo -n "${drawn:--} "
  jq -r --argjson launched "$launched" '
    def at(k): if .[k] == null then "-" else ((.origin + .[k] - $launched) | round | tostring) end;
    "\(.origin - $launched | round) \(at("scriptArrived")) \(at("pageCodeStarted")) \(at("faceLibrary")) \(at("weightsArrived")) \(at("networksReady")) \(at("firstScreen"))"' <<<"$line"
}
if [[ -x $traced ]]; then
  for run in 1 2 3; do
    read -r t_drawn t_nav t_script t_code t_library t_weights t_networks t_first < <(breakdown)
    printf 'breakdown run %d (ms after launch): page navigation %s, script arrived %s, page code started %s, face library ready %s, weights arrived %s, networks ready %s, first screen %s; drawn on the screen %s\n' \
      "$run" "${t_nav:--}" "${t_script:--}" "${t_code:--}" "${t_library:--}" "${t_weights:--}" "${t_networks:--}" "${t_first:--}" "$t_drawn"
  done
fi
column_median() { awk -v c="$1" '{ print $c }' "$2" | median; }
p_ms=$(column_median 1 "$work/program") b_ms=$(column_median 1 "$work/bare")
p_host=$(column_median 2 "$work/program") b_host=$(column_median 2 "$work/bare")
p_web=$(column_median 3 "$work/program") b_web=$(column_median 3 "$work/bare")
echo "median time to the first drawn screen: program $p_ms ms, bare window $b_ms ms; ratio $(awk -v a="$p_ms" -v b="$b_ms" 'BEGIN { printf "%.1f", a / b }')"
echo "median memory: program host $((p_host / 1024)) MB, web processes $((p_web / 1024)) MB; bare window host $((b_host / 1024)) MB, web processes $((b_web / 1024)) MB; ratio (all processes) $(awk -v a=$((p_host + p_web)) -v b=$((b_host + b_web)) 'BEGIN { printf "%.1f", a / b }')"
# For bench/run: figure|value|unit|reference|reference value.
echo "sheet|window start to the first drawn screen, median|$p_ms|ms|bare web-view window drawing one line|$b_ms"
echo "sheet|memory of the window and its web processes, median|$(((p_host + p_web) / 1024))|MB|bare web-view window|$(((b_host + b_web) / 1024))"
