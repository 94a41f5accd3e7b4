#!/usr/bin/env bash
# Makes the pictures of the window in docs/: window.png (the default
# hemisphere), window-onion.png and window-star.png, each from the real
# program on Qt's offscreen platform, which saves a picture of itself once
# its preview is drawn (CUPOLITH_SCREENSHOT) and closes.
# Usage: scripts/screenshots.sh [BUILD_DIR [FOLDER]]
#   without BUILD_DIR, builds as scripts/run.sh does (into build/);
#   FOLDER, where the pictures go, is docs/ unless given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  build=$(cd "$1" && pwd)
else
  build="$top/build"
  "$top/scripts/setup.sh" --for run "$build" -DCMAKE_BUILD_TYPE=Release -DCUPOLITH_BUILD_TESTS=OFF
fi
folder=${2:-$top/docs}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
window="$build/ui/cupolith"
cli="$build/cli/cupolith-cli"
for program in "$window" "$cli"; do
  [ -x "$program" ] || { echo "no $program: build the window first" >&2; exit 1; }
done

# A first run's settings, and none of the desktop's scaling or style.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/config" "$work/runtime"
# A screen with room for the whole window, which on a smaller one would
# scroll with its preview below the controls.
cat >"$work/screen.json" <<'JSON'
{"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
JSON
shoot() {
  local picture=$1
  shift
  (cd "$work" && env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI -u QT_STYLE_OVERRIDE \
      XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8 CUPOLITH_SCREENSHOT="$folder/$picture" \
      timeout 60 "$window" -platform "offscreen:configfile=$work/screen.json" -style Fusion "$@")
  echo "$folder/$picture"
}

# The domes, saved as parameter files the window then opens.
dome() {
  local name=$1
  shift
  (cd "$work" && "$cli" --name "$name" "$@" --no-include --save "$name.DOM" >/dev/null)
}
dome Onion --sides 8 --slope Sinus-Mongole --window Chapeau --height 0.15 --smooth \
  --main-meridian 1 --secondary-meridian 5 --main-parallel 12 --secondary-parallel 2
dome Star --base Etoile --sides 5 --twist 45 --main-diagonal \
  --main-meridian 3 --secondary-meridian 2 --main-parallel 10 --secondary-parallel 1

shoot window.png
shoot window-onion.png "$work/Onion.DOM"
shoot window-star.png "$work/Star.DOM"
