#!/usr/bin/env bash
# Redraws the program's icons (a teal tile with a white cross) with ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
draw() {  # size output
  local s=$1 r=$(( $1 / 6 )) a=$(( $1 * 40 / 100 )) b=$(( $1 * 60 / 100 )) c=$(( $1 * 20 / 100 )) d=$(( $1 * 80 / 100 ))
  convert -size "${s}x${s}" xc:none -fill '#0f766e' -draw "roundrectangle 0,0 $((s - 1)),$((s - 1)) $r,$r" \
    -fill white -draw "rectangle $a,$c $((b - 1)),$((d - 1))" -draw "rectangle $c,$a $((d - 1)),$((b - 1))" \
    -define png:color-type=6 "PNG32:$2"
}
draw 32 32x32.png
draw 128 128x128.png
draw 256 128x128@2x.png
tmp=$(mktemp -d)
for s in 32 16 24 48 64 256; do draw "$s" "$tmp/$s.png"; done
# icon.ico holds PNG images (32, 16, 24, 48, 64, 256); icon.icns the 256 one.
python3 - "$tmp" <<'PY'
import struct, sys
tmp = sys.argv[1]
sizes = [32, 16, 24, 48, 64, 256]
images = [open(f"{tmp}/{s}.png", "rb").read() for s in sizes]
offset = 6 + 16 * len(images)
out = struct.pack("<HHH", 0, 1, len(images))
for s, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open("icon.ico", "wb").write(out + b"".join(images))
png = images[-1]
open("icon.icns", "wb").write(b"icns" + struct.pack(">I", 16 + len(png)) + b"ic08" + struct.pack(">I", 8 + len(png)) + png)
PY
rm -rf "$tmp"
# The window icon as raw pixels: the first image of icon.ico.
convert 'icon.ico[0]' -depth 8 rgba:32x32.rgba
