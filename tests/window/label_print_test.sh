#!/usr/bin/env bash
# Prints a kit label from the real window under a private Xvfb and reads the paper back:
#   1. the product's page, driven through an inspection, presses the label's print button;
#   2. the system print dialog opens with GTK's file printer chosen and is confirmed;
#   3. the PDF holds the kit's name and item count, and its QR code reads as the kit's barcode;
#   4. the page's after-print step (the kit goes to sterilization) runs only after the dialog.
# Screenshots and the printed page are left in SCREENS_DIR.
#   label_print_test.sh PROBE SCREENS_DIR
set -uo pipefail
probe=$1 screens=$2
work=$(mktemp -d)
mkdir -p "$screens"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [[ -n ${KEEP_WORK:-} ]] && echo "work left in $work" || rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
wait_for() {  # seconds, then a command
  local tries=$(($1 * 4)); shift
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

for tool in Xvfb pdftotext pdftoppm zbarimg import; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup)"; exit 1; }
done

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# GTK names its file printer in the user's language; the probe looks for the English name.
export NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1 LANG=C LANGUAGE=C LC_ALL=C

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if ! wait_for 20 test -s "$work/display"; then
  echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=:$(cat "$work/display")

pdf=$work/label.pdf
"$probe" "$work/data" "$pdf" >"$work/probe.out" 2>"$work/probe.err" </dev/null &
probe_pid=$!
pids+=($probe_pid)
said() { grep -q "^$1" "$work/probe.out"; }

check "the page reaches the label step" wait_for 150 said 'step weighed'
check "the print button is pressed" wait_for 30 said 'step print pressed'
check "the print dialog opens with the file printer" wait_for 60 said 'print dialog shown'
import -window root "$screens/label-print-dialog.png" 2>/dev/null
check "the print dialog is confirmed" wait_for 30 said 'print dialog confirmed'
pdf_done() { [[ -s $pdf ]] && pdftotext "$pdf" - >/dev/null 2>&1; }
check "a PDF is written" wait_for 60 pdf_done
sleep 1
import -window root "$screens/label-after-print.png" 2>/dev/null

if pdf_done; then
  pdftotext "$pdf" "$work/label.txt"
  tr -s '[:space:]' ' ' <"$work/label.txt" >"$work/label.flat"
  echo "  label text: $(cat "$work/label.flat")"
  check "the label names the kit" grep -qi 'KIT LAPAROSCOPIA' "$work/label.flat"
  check "the label gives the item count" grep -qi '2 ITENS' "$work/label.flat"
  pdftoppm -r 300 -f 1 -l 1 -png -singlefile "$pdf" "$work/label"
  cp "$work/label.png" "$screens/label-printed.png"
  code=$(zbarimg -q --raw -Sdisable -Sqrcode.enable "$work/label.png" 2>/dev/null)
  check "the QR code reads as the kit's barcode (got '$code')" test "$code" = 76656c6d00000001
  check "one page is printed" test "$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')" = 1
fi

# The after-print step saves the status Sterilization (4), and only once the dialog is closed.
status_save() { grep -n '^save .*"status":4' "$work/probe.out" | head -1 | cut -d: -f1; }
has_status_save() { [[ -n $(status_save) ]]; }
check "the kit is sent to sterilization after printing" wait_for 20 has_status_save
confirmed_at=$(grep -n '^print dialog confirmed' "$work/probe.out" | head -1 | cut -d: -f1)
saved_at=$(status_save)
check "the status save follows the closed dialog" test "${saved_at:-0}" -gt "${confirmed_at:-999999}"
check "no printing failure was reported" bash -c "! grep -q '^printing failed' '$work/probe.err'"

if ((failures > 0)); then
  echo "--- probe output"; grep -v '^call ' "$work/probe.out" | tail -40
  echo "--- probe errors"; tail -20 "$work/probe.err"
fi
echo "screenshots in $screens"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "label print test passed"
