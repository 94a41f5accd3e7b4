#!/usr/bin/env bash
# Cuts docs/gallery.png (the presets rendered by POV-Ray, four by four in
# the presets' order) into the page's small pictures, web/gallery/NAME.png.
# Run again after scripts/gallery.sh renders the gallery anew; needs
# ImageMagick.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t names < <(cd "$top/presets" && ls -1 *.DOM | sed 's/\.DOM$//' | LC_ALL=C sort)
size=$(identify -format "%w %h" "$top/docs/gallery.png")
width=${size% *}
height=${size#* }
cell_width=$((width / 4))
cell_height=$((height / 4))
# The picture without its caption below.
picture_height=$((cell_height * 240 / 270))
# ImageMagick 6 names its tool convert; a convert earlier on PATH may be
# another program.
convert=$(command -v convert-im6.q16 || command -v convert)
for k in "${!names[@]}"; do
  x=$((k % 4 * cell_width))
  y=$((k / 4 * cell_height))
  "$convert" "$top/docs/gallery.png" -crop "${cell_width}x${picture_height}+$x+$y" +repage \
    -resize 160x -strip -colors 128 "PNG8:$top/web/gallery/${names[$k]}.png"
done
