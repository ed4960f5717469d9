#!/usr/bin/env bash
# Prints a kit label from the real window under a private Xvfb and reads the paper back:
#   1. the product's page, driven through an inspection, presses the label's print button;
#   2. the system print dialog opens with GTK's file printer chosen and is cancelled: the shell
#      tells the page so, nothing is printed and the kit does not move;
#   3. printed again and confirmed: the PDF holds the kit's name and item count, its QR code reads
#      as the kit's barcode, and the kit goes to sterilization after the dialog;
#   4. printed a third time: the kit, already in sterilization, is not saved again;
#   5. the menu's "Inspeção" is tapped and the next kit scanned with the keyboard: its inspection
#      opens at once, and the scan's Enter does not press the tapped entry.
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

for tool in Xvfb pdftotext pdftoppm zbarimg import xdotool; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup)"; exit 1; }
done

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# GTK names its file printer in the user's language; the probe looks for the English name.
# The display has no GPU: Mesa draws in software. Its default of one drawing thread per core
# cost more processor than everything else the window does; one thread keeps up with a kiosk page.
export LP_NUM_THREADS=1
export NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1 LANG=C LANGUAGE=C LC_ALL=C

# A tall screen: the label's print frame is as large as the window, and a window taller than the
# paper (A4 here, Letter on a US printer, where full HD is taller) once printed a second, blank page.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if ! wait_for 20 test -s "$work/display"; then
  echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=:$(cat "$work/display")

pdf=$work/label.pdf
"$probe" "$work/data" "$pdf" cancel,print,print >"$work/probe.out" 2>"$work/probe.err" </dev/null &
probe_pid=$!
pids+=($probe_pid)
said() { grep -q "^$1" "$work/probe.out"; }

check "the page reaches the label step" wait_for 150 said 'step weighed'
check "the print button is pressed" wait_for 30 said 'step print pressed 1'
check "the print dialog opens with the file printer" wait_for 60 said 'print dialog shown'
import -window root "$screens/label-print-dialog.png" 2>/dev/null
check "the print dialog is cancelled" wait_for 30 said 'print dialog cancelled'
check "the page hears the print was cancelled" wait_for 30 said 'step print outcome cancelled'
check "nothing is printed when the dialog is cancelled" test ! -s "$pdf"

check "the label is printed again" wait_for 30 said 'step print pressed 2'
check "the print dialog is confirmed" wait_for 60 said 'print dialog confirmed'
pdf_done() { [[ -s $pdf ]] && pdftotext "$pdf" - >/dev/null 2>&1; }
check "a PDF is written" wait_for 60 pdf_done
check "the page hears the label was printed" wait_for 30 said 'step print outcome printed'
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

check "the label is printed a third time" wait_for 30 said 'step print pressed 3'
check "the third print is heard as printed" wait_for 60 bash -c "[[ \$(grep -c '^step print outcome printed' '$work/probe.out') -ge 2 ]]"

# The scan of the next kit, with the pointer and the keyboard as an operator would.
check "the menu entry is shown" wait_for 30 said 'step menu at'
read -r menu_x menu_y < <(grep -m1 '^step menu at' "$work/probe.out" | awk '{print $4, $5}')
xdotool mousemove "${menu_x:-0}" "${menu_y:-0}" click 1
check "the tap opens the scan step" wait_for 30 said 'step ready for the next scan'
xdotool type --delay 20 76656c6d00000002 && xdotool key Return
check "the scan opens the next kit's inspection" wait_for 60 said 'step next kit at'
import -window root "$screens/label-next-scan.png" 2>/dev/null
next_kit=$(grep -m1 '^step next kit at' "$work/probe.out")
echo "  $next_kit"
check "straight to its item list, the scan step not opened again" \
  test "$next_kit" = 'step next kit at /inspection/step-2 after push /inspection/step-2'

# The after-print step saves the status Sterilization (4) once: after the dialog that printed,
# never for the cancelled one, and not again for the kit already sent.
status_saves() { grep -n '^save .*"status":4' "$work/probe.out" | cut -d: -f1; }
saves_count=$(status_saves | wc -l)
saved_at=$(status_saves | head -1)
confirmed_at=$(grep -n '^print dialog confirmed' "$work/probe.out" | head -1 | cut -d: -f1)
check "the kit is sent to sterilization once (saves: $saves_count)" test "$saves_count" -eq 1
check "the status save follows the dialog that printed" test "${saved_at:-0}" -gt "${confirmed_at:-999999}"
check "no printing failure was reported" bash -c "! grep -q '^printing failed' '$work/probe.err'"

if ((failures > 0)); then
  echo "--- probe output"; grep -v '^call ' "$work/probe.out" | tail -40
  echo "--- probe errors"; tail -20 "$work/probe.err"
fi
echo "screenshots in $screens"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "label print test passed"
