#!/usr/bin/env bash
# Writes the gallery's parameter files with cupolith-cli: each preset is
# the command line below, saved as NAME.DOM beside this script (or in
# FOLDER; the tests check that the files here are what it writes).
# Usage: presets/make_presets.sh PATH/TO/cupolith-cli [FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:?path to cupolith-cli}
folder=${2:-$here}

preset() {
  local name=$1
  shift
  "$cli" --name "$name" "$@" --no-include --save "$folder/$name.DOM" >/dev/null
}

# Faces only, smooth: the silhouettes the styles are known by.
preset Onion --base Cercle --sides 8 --slope Iranienne-Droite --smooth --no-wire \
  --meridian 12 --parallel 60
preset Persian --base Cercle --sides 12 --slope Sinus-Mongole --smooth --no-wire --meridian 8 \
  --parallel 60
preset Chinese --base "Pan Coupe" --parameter 1 --sides 4 --slope Chinoise-Droite --smooth --no-wire \
  --meridian 8 --parallel 40
preset Mongol --base Cercle --sides 8 --slope Mongole-Droite --smooth --no-wire --meridian 12 \
  --parallel 40
preset Thai --base Cercle --sides 8 --slope Cosinus-Thai --smooth --no-wire --meridian 12 --parallel 60
preset Moscow --base Cercle --sides 8 --slope Iranienne-Droite --window Moscou --height 0.1 \
  --smooth --no-wire --meridian 12 --parallel 60
preset Star --base Etoile --parameter 0.6 --sides 6 --slope Sinus-Cosinus --smooth --no-wire \
  --meridian 16 --parallel 40
preset TwistedTower --base Etoile --parameter 0.5 --sides 5 --slope Droite-Droite --twist 90 --smooth \
  --no-wire --meridian 16 --parallel 60
preset Templar --base Templier --parameter 1 --sides 8 --slope Sinus-Cosinus --smooth --no-wire \
  --meridian 12 --parallel 40
preset Windows --base Cercle --sides 8 --slope Sinus-Cosinus --window Carree --height 0.25 \
  --per-side 1 --no-wire --meridian 16 --parallel 40
preset Maltese --base "Croix de Malte" --sides 4 --slope Sinus-Mongole --smooth --no-wire \
  --meridian 16 --parallel 40
preset Basil --base Basile --sides 8 --slope Iranienne-Droite --smooth --no-wire \
  --meridian 12 --parallel 60
# Wire frames: the grid itself as the building.
preset Lattice --base Cercle --sides 6 --slope Sinus-Cosinus --no-face --main-meridian 2 \
  --secondary-meridian 1 --main-parallel 6 --secondary-parallel 1 --main-diagonal
preset Pagoda --base Napperon --parameter 0.15 --sides 8 --slope Chinoise-Droite --window Etage \
  --height 0.2 --main-meridian 2 --secondary-meridian 3 --main-parallel 8 --secondary-parallel 3
# The window's starting dome, and a lotus flower's petals.
preset Hemisphere
preset Lotus --base Lotus --parameter 3 --sides 8 --slope Sinus-Cosinus --smooth --no-wire \
  --meridian 12 --parallel 40
