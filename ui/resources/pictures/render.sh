#!/usr/bin/env bash
# Renders the program's icons (every size the desktop asks for from 32 pixels up) and About picture with POV-Ray
# from an include file that cupolith-cli writes; small_icons.sh draws the 16 and 24 pixel ones. Usage: render.sh
# PATH/TO/cupolith-cli
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:?path to cupolith-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/dome_picture.pov" "$work/"
cd "$work"
"$cli" --name Picture --base Cercle --slope Iranienne-Droite --window Sans --sides 8 \
  --no-wire --smooth --meridian 12 --parallel 80 >/dev/null
for size in 32 48 64 70 128 256; do
  povray +Idome_picture.pov +Odome-$size.png +W$size +H$size +UA +A0.1 +AM2 +R3 -D -V >/dev/null 2>&1
done
for size in 32 48 64 128 256; do
  cp dome-$size.png "$here/../icon-$size.png"
done
cp dome-70.png "$here/../dome-70.png"
