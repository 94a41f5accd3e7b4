#!/usr/bin/env bash
# Draws the smallest icons, 16 and 24 pixels, from the scalable icon: the
# rendered picture of a wide dome shrinks to a few pixels there, while the
# onion outline of icon.svg still fills the square. Needs rsvg-convert
# (Debian's librsvg2-bin). Usage: small_icons.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
for size in 16 24; do
  rsvg-convert --width "$size" --height "$size" --format png --output "$here/icon-$size.png" "$here/icon.svg"
done
