#!/usr/bin/env bash
# The Windows resources of the built program, read back from the executable as Explorer and the
# loader read them: the icon group (the images of the icon file, in its order, each a 32-bit PNG),
# the version block (fixed part and language-neutral string table) and the manifest.
# Usage: windows_resources_test.sh PROGRAM.exe ICON.ico
set -uo pipefail
exe=$1 ico=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
same() {  # what was read, what was expected
  [[ $1 == "$2" ]] || { printf '  read:\n%s\n  expected:\n%s\n' "$1" "$2"; return 1; }
}

images() { icotool -l "$1" | sed -E 's/--index=[0-9]+ //'; }
wrestool -x --type=group_icon -o "$work/group.ico" "$exe" 2>/dev/null
check "the icon group holds 32, 16, 24, 48, 64 and 256 pixels at 32 bits, in that order" same \
  "$(images "$work/group.ico" | sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2x\3/')" \
  "$(printf '%s\n' 32x32x32 16x16x32 24x24x32 48x48x32 64x64x32 256x256x32)"
check "the group's images are those of the icon file" same "$(images "$work/group.ico")" "$(images "$ico")"
png_images() {
  local name count=0
  for name in $(wrestool -l --type=icon "$exe" | sed -nE 's/.*--name=([0-9]+).*/\1/p'); do
    [[ $(wrestool -x --type=icon --name="$name" --raw "$exe" | head -c 8 | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || return 1
    count=$((count + 1))
  done
  ((count == 6))
}
check "each of the six images is a PNG" png_images

version=$work/version.bin
wrestool -x --type=version --raw "$exe" >"$version" 2>/dev/null
# VS_FIXEDFILEINFO follows the block's header: its signature, its structure version, then the file
# and product versions as two 32-bit words each (major.minor, patch.build).
check "the fixed part gives file and product version 2.1.1.0" same \
  "$(od -An -tx1 -j 40 -N 24 "$version" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')" \
  "bd 04 ef fe 00 00 01 00 01 00 02 00 00 00 01 00 01 00 02 00 00 00 01 00"
check "the string table is language neutral, code page 1200, with the product's names and versions" same \
  "$(strings -e l -n 3 "$version")" \
  "$(printf '%s\n' VS_VERSION_INFO StringFileInfo 000004b0 FileDescription velmora-kelto FileVersion 0.0.0 \
    ProductName velmora-kelto ProductVersion 0.0.0 VarFileInfo Translation)"
check "the translation names language 0 and code page 1200" same "$(tail -c 4 "$version" | od -An -tx1 | tr -d ' \n')" 0000b004

manifest=$(wrestool -x --type=24 --name=1 --raw "$exe" 2>/dev/null)
check "the manifest asks for version 6.0.0.0 of the common controls" \
  grep -Eq 'name="Microsoft\.Windows\.Common-Controls" version="6\.0\.0\.0"' <<<"$manifest"

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "windows resources test passed"
