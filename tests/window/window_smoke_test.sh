#!/usr/bin/env bash
# Opens the kiosk window under a private Xvfb and checks what a person and
# the page would see:
#   1. without a display the program stops with status 101 and its report;
#   2. the probe host's page reaches the native side through the bridge
#      (answers, their order, dropped messages, secure origin, storage that
#      survives a restart);
#   3. the product's page, served from the compiled-in table, draws and
#      makes native calls;
#   4. the real program opens one full-screen window "velmora-kelto" with
#      its 32x32 icon, draws its page (the server message: it has no service
#      key), reports the unreachable update feed once and keeps running;
#   5. the same program built with a test key, as a development build, against a
#      content service with the demo hospital started here at the build's backend
#      address: it draws the settings screen with its stand-in camera's preview,
#      takes a profile typed into the window, opens the face login and closes it once its
#      camera has played, signs a demo account in with its password and draws the dashboard
#      (without its web process replaced); started again with
#      the service stopped it says the server cannot be reached, and opens the
#      dashboard by itself once the service is back;
#   6. the same program as a stock kiosk with the scale simulator behind its scale
#      port registers a kit to the end: data, a photo from the stand-in camera,
#      the weighings, a box and an item each with its photo and weighing; the
#      content service then holds the kit with its photo, weights and items; the
#      settings reopened by the gear preview both cameras live.
# What is drawn is read back from screenshots by OCR. Screenshots are left in
# SCREENS_DIR.
#   window_smoke_test.sh PROGRAM PROBE SCREENS_DIR TEST_PROGRAM CONTENT_SERVICE BACKEND_URL SERVICE_KEY SCALE_SIM SCALE_LINK
# SCALE_LINK is the scale port TEST_PROGRAM was built with.
set -uo pipefail
program=$1 probe=$2 screens=$3 test_program=$4 content_service=$5 backend_url=$6 service_key=$7
scale_sim=$8 scale_link=$9
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
mkdir -p "$screens"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  release_port_lock
  [[ -n ${KEEP_WORK:-} ]] && echo "work left in $work" || rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); show_read "$@"; return 1; fi
}
# After a failed check on a screenshot: what the screen read, so a run elsewhere can be understood.
show_read() {
  local arg
  for arg in "$@"; do
    [[ $arg == *.png && -s $arg ]] || continue
    echo "  the screen read ($arg):"
    screen_text "$arg" | grep -v '^[[:space:]]*$' | head -40 | sed 's/^/  | /'
    return
  done
}
# Waits up to $1 seconds for the command to succeed.
wait_for() {
  local limit=$1; shift
  local tries=$((limit * 4))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

for tool in Xvfb xdpyinfo xwininfo xprop import convert tesseract xdotool curl jq; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup)"; exit 1; }
done
. "$here/screen_reading.sh"
. "$here/port_lock.sh"

# The program's own storage goes below this test's folder.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The display has no GPU: Mesa draws in software. Its default of one drawing thread per core
# cost more processor than everything else the window does; one thread keeps up with a kiosk page.
export LP_NUM_THREADS=1
export NO_AT_BRIDGE=1 LIBGL_ALWAYS_SOFTWARE=1

# 1. No display.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$work/nodisplay.out" 2>"$work/nodisplay.err" </dev/null
status=$?
check "exit status 101 without a display (got $status)" test "$status" -eq 101
check "report on standard error without a display" \
  grep -q '^error while building the application: ' "$work/nodisplay.err"

# A private X server on a display it picks itself. Without -noreset it resets
# each time its last client leaves, and refuses a client that comes meanwhile.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if ! wait_for 20 test -s "$work/display"; then
  echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=:$(cat "$work/display")
x_ready() { xdpyinfo >/dev/null 2>&1; }
# Before each start: the display takes clients.
display_ready() { wait_for 20 x_ready || { echo "FAILED: the display takes no client"; failures=$((failures + 1)); }; }

screen_colours() { import -window root "$1" 2>/dev/null && convert "$1" -format %k info: 2>/dev/null; }
screen_drawn() {  # more than a handful of colours: text, not a blank page
  local n
  n=$(screen_colours "$1") && [[ -n $n && $n -gt 8 ]]
}

# 2. The bridge, twice on the same storage.
for run in 0 1; do
  display_ready
  timeout 90 "$probe" bridge "$work/probe-data" "$run" >"$work/bridge$run.out" 2>"$work/bridge$run.err" </dev/null
  status=$?
  check "bridge probe run $run (status $status)" test "$status" -eq 0
  ((status == 0)) || { cat "$work/bridge$run.out"; tail -20 "$work/bridge$run.err"; }
done

# 3. The product's page with stand-in commands.
# A web engine's very first start on a machine can stall; one fresh second
# start is allowed before the checks count.
start_page_probe() {
  display_ready
  "$probe" page "$work/page-data" >"$work/page.out" 2>"$work/page.err" </dev/null &
  page_pid=$!
  pids+=($page_pid)
}
start_page_probe
if ! wait_for 120 grep -q '^call ' "$work/page.out"; then
  echo "note: no page call after 120 s; starting the page once more"
  tail -5 "$work/page.err"
  kill "$page_pid" 2>/dev/null; wait "$page_pid" 2>/dev/null
  start_page_probe
fi
check "the page makes a native call" wait_for 120 grep -q '^call ' "$work/page.out"
check "the page draws something" wait_for 90 screen_drawn "$screens/page.png"
kill "$page_pid" 2>/dev/null; wait "$page_pid" 2>/dev/null
sed -n 's/^call //p' "$work/page.out" | sort | uniq -c | sed 's/^/  page called /'

# 4. The real program.
display_ready
"$program" >"$work/program.out" 2>"$work/program.err" </dev/null &
program_pid=$!
pids+=($program_pid)
# The program's shown window: while it starts, GTK may hold other windows of the same
# name for a moment (one of 200x200 was seen and gone again before it could be read).
main_window() {
  local id
  # Largest first.
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"velmora-kelto": \(/ && !/10x10\+/ {
      for (i = 1; i <= NF; i++) if (split($i, size, /[x+]/) >= 3 && $i ~ /^[0-9]+x[0-9]+\+/) { print size[1] * size[2], $1; break }
    }' | sort -rn | awk '{print $2}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; return; }
  done
}
has_window() { [[ -n $(main_window) ]]; }
check "the program opens its window" wait_for 30 has_window
window_geometry() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# Settled: the shown window is the one that covers the screen, as it does within moments.
covers_screen() { window=$(main_window) && [[ -n $window && $(window_geometry "$window") == 1280x800 ]]; }
wait_for 20 covers_screen
window=$(main_window)
if [[ -n $window ]]; then
  geometry=$(window_geometry "$window")
  check "the window covers the screen (got $geometry)" test "$geometry" = 1280x800
  check "the window's role is main" bash -c "xprop -id $window WM_WINDOW_ROLE | grep -q '\"main\"'"
  check "the window carries a 32x32 icon" bash -c "xprop -id $window _NET_WM_ICON | grep -q 'Icon (32 x 32)'"
else
  check "the program's window can be inspected" false
fi
# The update feed is out of reach here: one line on standard error, and the
# program keeps running.
check "the update check reports once" wait_for 60 grep -q '^Error during update: ' "$work/program.err"
# Built without a service key (as scripts/test builds it) no server accepts it, and the
# page says so instead of staying blank; with a key it may draw the settings screen.
check "the program draws its page" within 90 screen_reads "$screens/program.png" 'servidor'
# Counted again once the page has drawn: one check per start, however far the page has got.
check "no second update report" test "$(grep -c '^Error during update: ' "$work/program.err")" -eq 1
check "the program is still running" kill -0 "$program_pid"
check "the page's storage lives in the user's data folder" test -d "$XDG_DATA_HOME/velmora-kelto"
kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null

# 5. The program built with the test key, against a content service of its own.
# The service must listen at the build's backend address, so this test takes the
# same lock on that port as the browser tests.
backend_port=${backend_url##*:}
backend_host=${backend_url#*://}; backend_host=${backend_host%:*}
service_pid=
start_service() {
  : >"$work/service.out"
  CONTENT_SERVICE_KEY=$service_key CONTENT_JWT_SECRET=window-test-token-secret \
    "$content_service" --host "$backend_host" --port "$backend_port" --db "$work/content.db" \
    --media-dir "$work/media" --seed demo >"$work/service.out" 2>&1 </dev/null &
  service_pid=$!
  pids+=($service_pid)
  wait_for 30 grep -q 'listening on' "$work/service.out"
}
stop_service() { kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; }
test_pid=
start_test_program() {  # name of the run, then the data folder (default: the one shared by runs)
  display_ready
  XDG_DATA_HOME=${2:-$work/test-data} "$test_program" >"$work/$1.out" 2>"$work/$1.err" </dev/null &
  test_pid=$!
  pids+=($test_pid)
}
stop_test_program() { kill "$test_pid" 2>/dev/null; wait "$test_pid" 2>/dev/null; }
submenu_closed() { ! grep -Eq '(^|[[:space:]])Item([[:space:]]|$)' <<<"$(screen_text "$1")"; }
both_chosen() { screen_shot "$1" && ! grep -q 'Selecione uma' <<<"$(screen_text "$1")"; }
no_camera_failure() { ! grep -q 'indisponível' <<<"$(screen_text "$1")"; }
# Once the countdown has taken the photo, "Continuar" leads on to the weighing.
photo_taken_and_on() {
  xdotool mousemove 1205 756 click 1 && within 15 screen_reads "$screens/register-weighing.png" 'Certifique-se' 'sensor'
}
camera_previewed() {  # the camera list has come and holds a camera
  local text
  screen_shot "$1" || return 1
  text=$(screen_text "$1")
  grep -q 'Câmera login' <<<"$text" && ! grep -q 'Sem câmera' <<<"$text"
}
# The Cadastro submenu, below the menu's Cadastro: its short words read only in that part of the
# screen, as sparse text.
submenu_words() {  # screenshot: "X Y WORD" for each word there, in screen coordinates
  local at x y left top
  at=$(find_word '^Cadastro$' 1 30) || return 1
  read -r x y <<<"$at"
  left=$((x - 128)) top=$((y + 15))
  screen_shot "$1" && convert "$1" -crop "256x150+$left+$top" +repage "$1.menu.png" || return 1
  tesseract "$1.menu.png" - -l por --psm 11 tsv 2>/dev/null | awk -F'\t' -v left="$left" -v top="$top" \
    'NR > 1 && $12 ~ /[[:alpha:]]/ { printf "%d %d %s\n", left + $7 + $9 / 2, top + $8 + $10 / 2, $12 }'
  rm -f "$1.menu.png"
}
submenu_drawn() {  # screenshot
  local words
  words=$(submenu_words "$1") && grep -q ' Kit$' <<<"$words" && grep -q ' Item$' <<<"$words"
}
press_kit_cell() {
  local at
  at=$(submenu_words "$work/menu.png" | awk '$3 == "Kit" { print $1, $2; exit }') && [[ -n $at ]] || return 1
  # shellcheck disable=SC2086
  press $at
}
# The time the stand-in camera's test picture shows in the preview below the label's word, read
# from the screenshot (white on black: it reads only negated, on its own).
preview_time() {  # label word, screenshot
  local at x y
  at=$(word_centre "$2" "$1") && [[ -n $at ]] || return 1
  read -r x y <<<"$at"
  convert "$2" -crop "370x150+$((x > 215 ? x - 215 : 0))+$((y + 18))" +repage -negate "$2.preview.png" || return 1
  screen_text "$2.preview.png" | grep -Eo '[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]+' | head -1
  rm -f "$2.preview.png"
}
# Both previews of a FULL kiosk's settings draw a moving picture: each shows a time, and a later
# screenshot shows another.
both_previews_live() {  # screenshot
  local text login sensor later=$1.later.png
  screen_shot "$1" && text=$(screen_text "$1") || return 1
  grep -q 'Câmera login' <<<"$text" && grep -q 'Câmera sensor' <<<"$text" && ! grep -q 'Sem câmera' <<<"$text" || return 1
  login=$(preview_time '^login$' "$1") && sensor=$(preview_time '^sensor$' "$1") && [[ -n $login && -n $sensor ]] || return 1
  screen_shot "$later" || return 1
  text="$(preview_time '^login$' "$later") $(preview_time '^sensor$' "$later")"
  rm -f "$later"
  [[ $text =~ ^[0-9:.]+\ [0-9:.]+$ && ${text% *} != "$login" && ${text#* } != "$sensor" ]]
}
# The face login's dialog over the login screen. Its stand-in camera has played for SECONDS: the
# time its test picture shows (white on black, at the top left of the circle, well above the
# picture's caption, which reads well) says so.
face_camera_played() {  # screenshot, seconds
  local at x y played
  screen_shot "$1" && at=$(word_centre "$1" '^Requested$') && [[ -n $at ]] || return 1
  read -r x y <<<"$at"
  convert "$1" -crop "280x70+$((x - 264))+$((y - 386))" +repage -negate "$1.clock.png" || return 1
  played=$(screen_text "$1.clock.png" | grep -Eo '[0-9]{1,2}\.[0-9]{3}' | head -1)
  rm -f "$1.clock.png"
  [[ -n $played ]] && ((10#${played%.*} >= $2))
}
# Its close button, the × at the dialog's top right, found from the camera picture's caption (the
# dialog's title does not always read beside a live picture).
close_face_dialog() {
  local at x y
  at=$(find_word '^Requested$' 1 30) || return 1
  read -r x y <<<"$at"
  press $((x + 305)) $((y - 564))
}
# The login screen again, with no camera left on it.
face_dialog_gone() {  # screenshot
  local text
  screen_shot "$1" && text=$(screen_text "$1") || return 1
  grep -q 'Insira seu usu' <<<"$text" && ! grep -q 'Requested' <<<"$text"
}
never_said() { ! grep -q "$1" "$2"; }
# Fills the focused field and the next one, then sends the form.
type_fields() { type_keys "$1" Tab && type_keys "$2" Return; }

# The scale simulator behind the test program's scale port; the gross weight on its plate is
# read from a file at every request, replaced by a rename so no request reads half of it.
scale_pid=
scale_weight() { echo "$1" >"$work/scale-weight.next" && mv -f "$work/scale-weight.next" "$work/scale-weight"; }
start_scale() {
  scale_weight 0
  : >"$work/scale.out"
  "$scale_sim" --link "$scale_link" --control "$work/scale-weight" >"$work/scale.out" 2>&1 </dev/null &
  scale_pid=$!
  pids+=($scale_pid)
  wait_for 20 grep -q 'scale-sim ready on' "$work/scale.out"
}
stop_scale() { kill "$scale_pid" 2>/dev/null; wait "$scale_pid" 2>/dev/null; }

# Where the registration's buttons are drawn on the 1280x800 screen (white on colour, which
# reads badly): the step's "Continuar" or "Finalizar" sticks to the bottom right, the others sit
# in a row with an outlined "Voltar", which reads well: on the left of the screen (the items
# step's row, right under the step bar on a screen this short) or in the item dialog (from 192
# to 1088 across, its buttons ending at 1064).
press() { xdotool mousemove "$1" "$2" click 1; }
# The item dialog, and the band of the items step's row above its item cards (whose photos
# keep the row from being read on the whole screen).
dialog_area=896x800+192+0
row_area=600x80+0+330
# The dialog's left column, where its "Voltar" is the only button: on the whole dialog, the text
# of a live camera picture keeps the row under it from being read (and a short dialog's "Voltar"
# reads on the whole dialog only).
dialog_voltar_area=140x800+192+0
dialog_reads() { area_reads "$1" "$dialog_area" "${@:2}"; }
row_reads() { area_reads "$1" "$row_area" "${@:2}"; }
voltar_row() {  # "screen" or "dialog": the height of that "Voltar"
  local shot=$work/row.png full=$work/row-full.png area top=330 areas=("$row_area")
  [[ $1 == dialog ]] && areas=("$dialog_area" "$dialog_voltar_area") top=0
  screen_shot "$full" || return 1
  for area in "${areas[@]}"; do
    convert "$full" -crop "$area" +repage "$shot" || return 1
    tesseract "$shot" - -l por tsv 2>/dev/null | awk -F'\t' -v where="$1" -v top="$top" '
      NR > 1 && $12 ~ /^[Vv]o?l?tar$/ && (where == "dialog" || $7 < 192) { printf "%d\n", top + $8 + $10 / 2; found = 1; exit }
      END { exit !found }' && return 0
  done
  return 1
}
# Clicks a word of the dialog once it is drawn (up to 30 s), with PRESS (press, or press_field
# for a field's label: the keys typed next wait for its focus).
click_dialog_word() {  # regex [press]
  local shot=$work/word.png deadline=$((SECONDS + 30)) at
  while ((SECONDS < deadline)); do
    if screen_shot "$shot" && convert "$shot" -crop "$dialog_area" +repage "$shot"; then
      at=$(word_centre "$shot" "$1")
      [[ -n $at ]] && { "${2:-press}" $((${at% *} + 192)) "${at#* }"; return; }
    fi
    sleep 0.5
  done
  return 1
}
# That "Voltar"'s height, only once it is drawn: a closing drop-down list may lie over it for a
# moment, so callers wait for it (within).
drawn_voltar_row() {  # "screen" or "dialog"
  local y
  y=$(voltar_row "$1") && [[ -n $y ]] && echo "$y"
}
# A short step (a weighing's end) draws its row of buttons under its content, not at the bottom
# of the screen: its "Voltar" on the left of the screen gives the row's height.
step_row() {
  local shot=$work/step.png
  screen_shot "$shot" || return 1
  tesseract "$shot" - -l por tsv 2>/dev/null | awk -F'\t' '
    NR > 1 && $12 ~ /^[Vv]o?l?tar$/ && $7 < 192 { printf "%d\n", $8 + $10 / 2; found = 1; exit } END { exit !found }'
}
press_in_step_row() {  # x
  local y
  y=$(within 30 step_row) && press "$1" "$y"
}
press_in_row() {  # "screen" or "dialog", x
  local y
  y=$(within 30 drawn_voltar_row "$1") && press "$2" "$y"
}
# The weighing prompt's "Avançar", below its text and arrow in a dialog at the middle of the
# screen: a press beside it does nothing, so a few heights are tried until the reading starts.
press_advance() {  # "Kit" or "Item", screenshot file
  local y
  for y in 502 492 512 482 522; do
    press 640 "$y"
    within 5 dialog_reads "$2" "Retire o $1" && return 0
  done
  return 1
}

# Weighs what the prompt asks for: on the plate, "Avançar", off the plate once the screen says
# so, until the reading is accepted.
weigh() {  # screenshot name, gross weight, "Kit" or "Item"
  within 60 dialog_reads "$screens/$1-prompt.png" "Certifique-se que o $3" || return 1
  scale_weight "$2"
  within 60 press_advance "$3" "$screens/$1-remove.png" || return 1
  scale_weight 0
  within 60 dialog_reads "$screens/$1-read.png" 'Leitura bem sucedida'
}
# The shutter's ring, left of its icon: teal while it offers a photo, red once the photo is shown
# (a press then discards it).
shutter_red() {  # x y of the shutter's centre
  local shot=$work/shutter.png x=$(($1 - 24)) rgb red green
  screen_shot "$shot" || return 1
  rgb=$(convert "$shot" -format "%[fx:int(255*p{$x,$2}.r)] %[fx:int(255*p{$x,$2}.g)]" info:) || return 1
  read -r red green <<<"$rgb" && ((red > 2 * green))
}
# A press before the live view has a frame takes no photo (the page keeps none without one): the
# shutter is pressed again while it still offers one, until the photo is shown.
shutter_presses=0
take_photo() {  # x y of the shutter's centre
  shutter_red "$@" && return 0
  shutter_presses=$((shutter_presses + 1))
  press "$1" "$2" && within 20 shutter_red "$@"
}
# Once its crop is made, the item photo's "Continuar" leads on to the item's weighing prompt.
item_photo_taken_and_on() {
  press_in_row dialog 1013 && within 15 dialog_reads "$1" 'Certifique-se que o Item'
}
# The focused drop-down: opens it and, once its list is drawn with OPTION among the choices (the
# list is read from the service, which may answer after the field has the focus), takes the one
# after the first, then waits for the list to close: a key pressed while it closes is still the
# list's, so a Tab then would leave the focus where it was.
choose_listed() {  # option read in the open list, area of the screen that shows it, a word read only there (the option)
  xdotool key space || return 1
  if ! within 30 area_reads "$work/list.png" "$2" "$1"; then
    xdotool key Escape
    return 1
  fi
  xdotool key --delay 300 Down Return && within 30 area_lacks "$work/list.png" "$2" "${3:-$1}"
}
next_listed() { xdotool key Tab && choose_listed "$@"; }
# A place only the open profile list shows is gone: a click while the list closes would be the list's.
profile_list_closed() { within 30 area_lacks "$work/list.png" 1280x800+0+0 Secretaria; }
# One entry of the item dialog: without a code, its data, photo and weighing.
add_item() {  # box or item, name, gross weight, the number of items after it
  local kind=$1 name=$2 gross=$3 count=$4 to_type option
  # "Novo item" sits left of "Continuar" at the row's right end.
  press_in_row screen 1098 &&
    within 30 dialog_reads "$screens/register-$kind-scan.png" 'Cole a etiqueta no Item' &&
    click_dialog_word '^Pular$' &&
    within 30 dialog_reads "$screens/register-$kind-form.png" 'Informações do item' &&
    click_dialog_word '^Nome$' press_field || return 1
  # Name, then past the nickname to the switch ("É uma caixa?"), then the type drop-down. The
  # option waited for is one the box's name does not hold, so it is read only in the open list.
  if [[ $kind == box ]]; then to_type=(Tab Tab space Tab) option=Container; else to_type=(Tab Tab Tab) option=Tesoura; fi
  type_keys "$name" && xdotool key --delay 300 "${to_type[@]}" &&
    choose_listed "$option" "$dialog_area" &&
    press_in_row dialog 1013 &&
    within 60 dialog_reads "$screens/register-$kind-photo.png" 'Fotografia do item' '00:00:[0-9]' || return 1
  # The shutter floats over the live view, centred 100 pixels above the step's buttons.
  local row
  shutter_presses=0
  row=$(within 30 drawn_voltar_row dialog) && within 90 take_photo 640 $((row - 100)) || return 1
  echo "  the $kind's photo took $shutter_presses press(es) of the shutter"
  within 60 item_photo_taken_and_on "$screens/register-$kind-weighing.png" &&
    weigh "register-$kind" "$gross" Item &&
    press_in_row dialog 1018 &&
    within 60 row_reads "$screens/register-$kind-added.png" "Total ?de ?itens: ?$count"
}
# The registered kit as the content service holds it, with its photo and its items' photos.
kit_code=76656c6d-7701
stored_kit() {
  curl -fsg -H "Authorization: Bearer $service_key" \
    "$backend_url/api/kits?filters[barcode][\$eq]=$kit_code&populate[0]=photo&populate[1]=kitItems&populate[2]=kitItems.photo"
}
kit_registered() { stored_kit | jq -e '.data | length == 1 and (.[0].kitItems | length) == 2' >/dev/null; }
kit_stored() {
  stored_kit >"$work/kit.json" && jq -e '.data[0] |
    .name == "Vascular" and .initialWeight == 1.2 and .finalWeight == 1.2 and .photo.mime == "image/png" and
    ([.kitItems[] | [.name, .isPackage, .weight, (.photo.url != null)]] | sort) ==
      [["Bandeja VASC", true, 1, true], ["Pinca VASC", false, 0.2, true]]' "$work/kit.json" >/dev/null ||
    { jq -c '.data[0] | {name, initialWeight, finalWeight, photo: .photo.url, items: [.kitItems[] | {name, isPackage, weight, photo: .photo.url}]}' "$work/kit.json"; return 1; }
}
kit_photo_served() {
  local url
  url=$(jq -r '.data[0].photo.url' "$work/kit.json") && curl -fs "$backend_url$url" -o "$work/kit-photo" &&
    [[ $(identify -format '%m' "$work/kit-photo" 2>/dev/null) == PNG ]]
}
show_run() {  # the end of a run's output, when a check failed
  tail -5 "$work/$1.err"; grep -v '^$' "$work/$1.out" | tail -5
}

if ! lock_port "$backend_port"; then
  check "the backend port $backend_port is free for this test" false
elif ! start_service; then
  check "the content service starts at $backend_url" false
  cat "$work/service.out"
else
  start_test_program with-service
  if check "the page draws the settings screen" within 120 screen_reads "$screens/program-settings.png" \
      'Perfil de kelto' 'Selecione o perfil' 'Câmera login'; then
    check "it draws in colour" screen_drawn "$screens/program-settings.png"
    # A development build (as scripts/run builds it) has the web engine's stand-in camera: the
    # settings screen previews it instead of saying there is none.
    check "the development build previews its stand-in camera" within 60 camera_previewed "$screens/program-camera.png"
    # A LITE kiosk at Área Limpa Norte (the first place offered), typed into the window.
    if check "the profile list opens" click_word '^Selecione$' &&
        check "a profile is chosen" click_word '^Limpa$' 1 &&
        check "the profile list closes" profile_list_closed &&
        check "the inactivity field takes the pointer" click_field '^inatividade$' &&
        check "the settings are typed and sent" type_fields 10 5 &&
        check "the login screen follows" click_field '^usuário$' 1 150 &&
        # The face login's camera is closed as an operator closes it, and the screen takes the
        # password login: closing it once froze the window for good.
        check "the face login opens" click_word '^Face$' &&
        check "its stand-in camera plays for a while" within 90 face_camera_played "$screens/face-login.png" 8 &&
        check "the face login is closed by its ×" close_face_dialog &&
        check "the login screen is drawn again without the camera" within 30 face_dialog_gone "$screens/face-login-closed.png" &&
        check "the login screen takes the pointer again" click_field '^usuário$' 1 30 &&
        check "a demo account and its password are typed" type_fields supervisor demo-supervisor; then
      check "the dashboard heading is drawn" within 90 screen_reads "$screens/program-dashboard.png" \
        'Dashboard' 'Bem vindo ao painel de controle' 'Helena Martins'
      check "the window did not have to replace its web process" never_said 'web process' "$work/with-service.err"
    else
      screen_shot "$screens/program-stuck.png"
    fi
  else
    show_run with-service
  fi
  stop_test_program

  # A stock kiosk of the development build registers a kit: its photo from the stand-in camera
  # (the step's "Continuar" stays disabled without a picture), its weighings on the simulated
  # scale, a box and an item.
  if ! start_scale; then
    check "the scale simulator starts" false
    cat "$work/scale.out"
  fi
  start_test_program registration "$work/registration-data"
  if check "a fresh kiosk draws the settings screen" within 120 screen_reads "$screens/register-settings.png" 'Perfil de kelto' &&
      check "a FULL kiosk is chosen" click_word '^FULL$' &&
      check "the profile list opens" click_word '^Selecione$' &&
      check "the stock is chosen" click_word '^Estoque$' &&
      check "the profile list closes" profile_list_closed &&
      check "the inactivity field takes the pointer" click_field '^inatividade$' &&
      check "the settings are typed and sent" type_fields 10 5 &&
      check "the login screen follows" click_field '^usuário$' 1 150 &&
      check "the stock account signs in" type_fields estoque demo-estoque &&
      check "the module menu offers Cadastro" click_word '^Cadastro$' 1 90 &&
      check "its submenu opens" within 30 submenu_drawn "$screens/register-menu.png" &&
      check "its kit cell is pressed" within 30 press_kit_cell &&
      check "the registration opens at its scan step" within 60 screen_reads "$screens/register-scan.png" 'Cadastrar Kit' 'Leitura do QR Code'; then
    # A code read before the step has looked for a registration in progress is dropped: read again.
    for _ in 1 2 3 4 5; do
      type_keys 76656c6d-7701 Return
      within 10 screen_reads "$screens/register-form.png" 'Escreva o nome do kit' && break
    done
    if check "the kit form opens" screen_reads "$screens/register-form.png" 'Cadastro de Kit' 'Nome' &&
        check "the Cadastro submenu stays closed over it" submenu_closed "$screens/register-form.png" &&
        check "the name field takes the pointer" click_field '^Nome$' &&
        check "the kit's texts are typed" bash -c '
          xdotool type --delay 40 -- Vascular && xdotool key Tab &&
          xdotool type --delay 40 -- "Instrumental vascular" && xdotool key Tab &&
          xdotool type --delay 40 -- VASC-1 && xdotool key Tab &&
          xdotool type --delay 40 -- "Dra. Marta Reis" && xdotool key Tab' &&
        check "a medical specialty is chosen" choose_listed Ortopedia 1280x800+0+0 &&
        check "a sterilization type is chosen" next_listed etileno 1280x800+0+0 Autoclave &&
        check "both choices are shown" within 10 both_chosen "$screens/register-chosen.png" &&
        # "Continuar" stays in view at the bottom right (white on colour, which reads badly).
        check "the form is sent" xdotool mousemove 1180 756 click 1 &&
        check "the photo step shows the stand-in camera's picture" within 60 screen_reads "$screens/register-photo.png" 'Fotografia do Kit' '00:00:[0-9]' &&
        check "nothing says the camera is missing" no_camera_failure "$screens/register-photo.png"; then
      # The shutter floats over the live view, centred above the step's buttons.
      xdotool mousemove 640 656 click 1
      if check "the photo is taken and the step goes on to the weighing" within 60 photo_taken_and_on &&
          check "the kit is weighed on the scale" weigh register-kit 1.2 Kit &&
          check "the weighed kit goes on to its items" press_in_step_row 1206 &&
          check "the items step opens" within 60 screen_reads "$screens/register-items.png" 'Nenhum item cadastrado' &&
          check "a box is added with its photo and weighing" add_item box 'Bandeja VASC' 1 1 &&
          check "an item is added with its photo and weighing" add_item item 'Pinca VASC' 0.2 2 &&
          check "the items go on to the final weighing" press_in_row screen 1206 &&
          check "the kit is weighed again" weigh register-final 1.2 Kit &&
          check "the registration is finished" press_in_step_row 1211 &&
          check "the content service holds the new kit" within 60 kit_registered; then
        check "the kit has its data, photo, weights and items with their photos" kit_stored
        check "the kit's photo is served" kit_photo_served
        check "the stock's kit list follows" within 60 screen_reads "$screens/register-done.png" 'Estoque de Kits'
        # Reopened by the header's gear (an icon between the bell and the power button), the
        # settings of this FULL kiosk preview both cameras live, as its first run did.
        check "the gear reopens the settings" press 1188 31 &&
          check "the reopened settings draw both camera labels" within 60 screen_reads "$screens/edit-settings.png" \
            'Perfil de kelto' 'Câmera login' 'Câmera sensor' &&
          check "the reopened settings preview both cameras live" within 60 both_previews_live "$screens/edit-cameras.png"
      else
        screen_shot "$screens/register-stuck.png"
        show_run registration
      fi
    else
      screen_shot "$screens/register-stuck.png"
    fi
  else
    screen_shot "$screens/register-stuck.png"
    show_run registration
  fi
  stop_test_program
  stop_scale

  # The service goes away; the kiosk, started again, says so and waits for it.
  stop_service
  start_test_program without-service
  if check "without the service the server message is drawn" within 120 screen_reads \
      "$screens/program-no-service.png" 'Não foi possível conectar ao servidor' ":$backend_port" 'Tentar novamente'; then
    check "the content service starts again" start_service
    check "the page opens the dashboard by itself once the service is back" within 90 screen_reads \
      "$screens/program-service-back.png" 'Bem vindo ao painel de controle'
  else
    show_run without-service
  fi
  stop_test_program
  stop_service
fi

echo "screenshots in $screens"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "window smoke test passed"
