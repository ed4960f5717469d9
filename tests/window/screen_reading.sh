# Reading the screen back, for the window tests: screenshots of the root window, their
# text by OCR (tesseract, Portuguese), and clicks on a drawn word (xdotool).
# Sourced; needs DISPLAY.

# One thread: tesseract's thread pool crawls on a busy machine.
export OMP_THREAD_LIMIT=1

screen_shot() { import -window root "$1" 2>/dev/null; }

screen_text() { tesseract "$1" - -l por 2>/dev/null; }

# The centre "x y" of the NTH word (from 1) of the picture that matches REGEX.
word_centre() {
  tesseract "$1" - -l por tsv 2>/dev/null | awk -F'\t' -v re="$2" -v nth="${3:-1}" \
    'NR > 1 && $12 ~ re { if (++n == nth) { printf "%d %d\n", $7 + $9 / 2, $8 + $10 / 2; exit } }'
}

# Takes a screenshot into FILE and succeeds when its text matches every REGEX.
screen_reads() {
  local file=$1 text pattern; shift
  screen_shot "$file" || return 1
  text=$(screen_text "$file")
  for pattern in "$@"; do grep -Eq "$pattern" <<<"$text" || return 1; done
}

# The same for one part of the screen (WxH+X+Y): a dialog over a dimmed page reads well only
# on its own.
area_text() {  # file, area: the text read there, or a failure when no screen could be taken
  screen_shot "$1" && convert "$1" -crop "$2" +repage "$1.area.png" || return 1
  screen_text "$1.area.png"
  rm -f "$1.area.png"
}
area_reads() {
  local file=$1 area=$2 text pattern; shift 2
  text=$(area_text "$file" "$area") || return 1
  for pattern in "$@"; do grep -Eq "$pattern" <<<"$text" || return 1; done
}
# The area is drawn and does not read PATTERN.
area_lacks() {  # file, area, pattern
  local text
  text=$(area_text "$1" "$2") || return 1
  ! grep -Eq "$3" <<<"$text"
}

# Where the NTH word matching REGEX is drawn, "X Y", once it is (up to SECONDS).
find_word() {
  local pattern=$1 nth=${2:-1} deadline=$((SECONDS + ${3:-60})) at shot
  shot=$(mktemp --suffix=.png)
  while ((SECONDS < deadline)); do
    if screen_shot "$shot"; then
      at=$(word_centre "$shot" "$pattern" "$nth")
      if [[ -n $at ]]; then
        rm -f "$shot"
        echo "$at"
        return
      fi
    fi
    sleep 0.5
  done
  rm -f "$shot"
  return 1
}

# Clicks the NTH word matching REGEX once it is drawn (up to SECONDS).
click_word() {
  local at
  at=$(find_word "$@") || return 1
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
}

# Clicks a field's label (the NTH word matching REGEX) and waits until the field below it looks
# otherwise (its focus ring): the web view takes keys and pointer events in queues of their own,
# so a key typed before the click is handled would go where the focus was. A page drawing two live
# camera previews on a busy machine has taken more than 10 s to draw the focus.
click_field() {
  local at x y
  at=$(find_word "$@") || return 1
  read -r x y <<<"$at"
  press_field "$x" "$y"
}
# The same for a label already found, drawn at X Y.
press_field() {
  local x=$1 y=$2 area before status
  area="440x60+$((x > 250 ? x - 250 : 0))+$((y + 12))"
  before=$(mktemp --suffix=.png)
  area_shot "$before" "$area" || { rm -f "$before"; return 1; }
  xdotool mousemove "$x" "$y" click 1
  within 45 area_changed "$before" "$area"
  status=$?
  rm -f "$before"
  return $status
}
area_shot() {  # file, area: that part of the screen
  screen_shot "$1.full.png" && convert "$1.full.png" -crop "$2" +repage "$1"
  local status=$?
  rm -f "$1.full.png"
  return $status
}
area_changed() {  # the area as it was, area: it looks otherwise now
  local now differing
  now=$(mktemp --suffix=.png)
  area_shot "$now" "$2" && differing=$(compare -metric AE "$1" "$now" null: 2>&1)
  rm -f "$now"
  [[ -n $differing && ${differing%% *} != 0 ]]
}

# Types text into the focused field, then the named keys (Tab, Return ...).
type_keys() {
  local text=$1; shift
  xdotool type --delay 40 -- "$text" && { (($# == 0)) || xdotool key --delay 80 "$@"; }
}

# Runs the command until it succeeds, for at most SECONDS of wall time (a reading
# takes seconds, so counting tries would not bound the wait).
within() {
  local deadline=$((SECONDS + $1)); shift
  while :; do
    "$@" && return 0
    ((SECONDS < deadline)) || return 1
    sleep 0.5
  done
}
