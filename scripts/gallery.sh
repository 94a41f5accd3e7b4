#!/usr/bin/env bash
# Renders every preset with POV-Ray through cupolith-cli --render and puts
# the pictures together as one contact sheet (ImageMagick's montage).
# Usage: scripts/gallery.sh PATH/TO/cupolith-cli [OUTPUT.png [WxH]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli=$(cd "$(dirname "${1:?path to cupolith-cli}")" && pwd)/$(basename "$1")
output=${2:-$top/docs/gallery.png}
size=${3:-320x240}
case $output in /*) ;; *) output=$PWD/$output ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=()
while IFS= read -r name; do
  (cd "$work" && "$cli" --preset "$name" --no-include --render "$name.png" --size "$size" >/dev/null)
  pictures+=(-label "$name" "$work/$name.png")
done < <("$cli" --list-presets)

columns=4
montage "${pictures[@]}" -tile "${columns}x" -geometry "$size+4+4" -font DejaVu-Sans -pointsize 15 \
  -background white "$output"
echo "$output"
