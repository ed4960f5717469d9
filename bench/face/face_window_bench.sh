#!/usr/bin/env bash
# The face path in the real window under a private Xvfb (not run by the test suite): from a
# still face photo handed to the page's capture code as its camera to the 128-value descriptor,
# the first time after the page started and the median of the next ten, over RUNS starts, against
# the same page with WebAssembly hidden from it (the backend it had before) and the networks alone
# in a bare page of the window (its engine's floor: one thread, the build the engine chose), started
# in turns, and against the floor that the Chromium face bench measured in the same bench/run
# (BUILD_DIR/bench-output/face-floor.json), when there is one. Each descriptor is found in an
# opening of the face dialog of its own, whose camera starts with it; the page is also timed with a
# camera that starts black for 1.5 s, as real ones do ("settled"): its descriptors come from passes
# after the opening's first, and the first passes of its openings tell what an opening's start adds.
#   bench/face/face_window_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-3}
host=$build/bench/face/face-window-bench
[[ -x $host ]] || { echo "build $host first (cmake --build $build)" >&2; exit 1; }
photo=backend/seed/demo-faces/estoque.jpg

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# As the window runs on a kiosk without a graphics device.
export NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

# One start in a fresh home; prints the host's report (JSON) or nothing.
start() {
  local home=$work/home-$RANDOM
  mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
  HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime \
    timeout 1000 "$host" "$home/data/kiosk" "$photo" "$@" </dev/null 2>"$home/stderr" | tee "$home/stdout" | sed -n 's/^face-bench //p' || true
}

describe() {
  jq -r '"backend \(.backend), first \(.first | round) ms, later median \(.later | sort | .[(length / 2 | floor)] | round) ms [\(.later | map(round | tostring) | join(" "))]\(if .passesWithoutFace == null then "" else ", passes without a face \(.passesWithoutFace)" end)\(if .firstBackendWait == null then "" else ", the first pass waited \(.firstBackendWait | round) ms for the backend" end)"' <<<"$1"
}

: >"$work/page" && : >"$work/before" && : >"$work/floor" && : >"$work/settled"
for run in $(seq "$runs"); do
  echo "run $run: load average $(cut -d' ' -f1-3 /proc/loadavg)"
  page=$(start)
  before=$(start without-wasm)
  floor=$(start floor)
  settled=$(start settled)
  for report in "$page" "$before" "$floor" "$settled"; do
    [[ -n $report ]] && jq -e '.error == null' <<<"$report" >/dev/null || {
      echo "run $run: a start reported nothing or an error: page ${page:-none}; without WebAssembly ${before:-none}; floor ${floor:-none}; settled ${settled:-none}" >&2
      exit 1
    }
  done
  echo "$page" >>"$work/page"
  echo "$before" >>"$work/before"
  echo "$floor" >>"$work/floor"
  echo "$settled" >>"$work/settled"
  echo "run $run page: $(describe "$page"), runtime build $(jq -r '.runtimeBuilds | join(", ")' <<<"$page")"
  echo "run $run page without WebAssembly: $(describe "$before")"
  echo "run $run page, camera settled: $(describe "$settled"), an opening's first pass median $(jq '.openingFirstPasses | sort | .[(length / 2 | floor)] | round' <<<"$settled") ms"
  echo "run $run floor (bare page, networks alone): $(describe "$floor"); SIMD validates $(jq -r .simd <<<"$floor"), shared memory for threads $(jq -r .sharedMemory <<<"$floor"), runtime build $(jq -r '.runtimeBuilds | join(", ")' <<<"$floor")"
done

median_of() { jq -s "[.[] | $1] | sort | .[(length / 2 | floor)] | round" "$2"; }
first=$(median_of '.first' "$work/page")
later=$(median_of '.later[]' "$work/page")
before_first=$(median_of '.first' "$work/before")
before_later=$(median_of '.later[]' "$work/before")
backend=$(jq -rs '.[0].backend' "$work/page")
before_backend=$(jq -rs '.[0].backend' "$work/before")
window_floor=$(median_of '.later[]' "$work/floor")
settled_later=$(median_of '.later[]' "$work/settled")
opening_first=$(median_of '.openingFirstPasses[]' "$work/settled")
window_build=$(jq -rs '.[0].runtimeBuilds[0] // "none" | sub(".*/"; "")' "$work/floor")
echo "medians: page first $first ms, later $later ms (backend $backend); without WebAssembly first $before_first ms, later $before_later ms (backend $before_backend); floor in the window $window_floor ms ($window_build)"
# For bench/run: figure|value|unit|reference|reference value.
floor_file=$build/bench-output/face-floor.json
if [[ -s $floor_file ]]; then
  floor=$(jq '.floorLater | round' "$floor_file")
  echo "sheet|face descriptor in the window, first after start|$first|ms|floor: networks alone, fastest backend|$floor"
  echo "sheet|face descriptor in the window, later (median)|$later|ms|floor: networks alone, fastest backend|$floor"
fi
echo "sheet|face descriptor in the window, later (median)|$later|ms|networks alone in the window, one thread|$window_floor"
echo "sheet|face descriptor in the window, later, camera settled (median)|$settled_later|ms|networks alone in the window, one thread|$window_floor"
echo "sheet|face dialog opening's first pass in the window (median)|$opening_first|ms|networks alone in the window, one thread|$window_floor"
echo "sheet|face descriptor in the window, first after start|$first|ms|same page on $before_backend, first|$before_first"
echo "sheet|face descriptor in the window, later (median)|$later|ms|same page on $before_backend, later|$before_later"
