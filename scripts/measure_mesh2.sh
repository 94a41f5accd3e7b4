#!/usr/bin/env bash
# Measures the mesh2 face format against the union of triangles on the
# default hemisphere at 400 x 160 cells (Meridian 80 with 5 sides, Parallel
# 160), flat faces, with POV-Ray 3.7: file size, POV-Ray's peak memory and
# times, the memory of a hundred copies of the dome against one, and how
# many pixels of the two pictures differ.
#
# Usage: scripts/measure_mesh2.sh [BUILD_DIR]   (default: build-measure)
# MEASURE_UNION_HUNDRED=1 also renders a hundred copies of the union; it
# needs about 8.5 GB of memory.
# Exit status 1 when a goal is missed, 2 when the build fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-measure"}
mkdir -p "$build"
if ! "$top/scripts/setup.sh" --for test "$build" -DCMAKE_BUILD_TYPE=Release -DCUPOLITH_BUILD_TESTS=OFF -DCUPOLITH_BUILD_UI=OFF \
  >"$build/measure-build.log" 2>&1; then
  tail -n 30 "$build/measure-build.log"
  exit 2
fi
cli="$build/cli/cupolith-cli"

work=$(mktemp -d /tmp/cupolith-measure-XXXXXX)
trap 'rm -rf "$work"' EXIT

grid=(--meridian 80 --parallel 160 --no-wire)
width=640
height=480

# The close-up that the pictures are compared on, and the ten-by-ten field
# of copies that the memory is measured on (COUNT copies of it drawn).
closeup() {
  cat <<'EOF'
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 1.6, -3.2> look_at <0, 0.4, 0> }
light_source { <4, 8, -6> color rgb 1 }
background { color rgb <0.2, 0.3, 0.4> }
#include "Dome.INC"
object { Dome_Face }
EOF
}
field() {
  cat <<EOF
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 12, -24> look_at <0, 0, 0> }
light_source { <40, 80, -60> color rgb 1 }
#include "Dome.INC"
#declare I = 0;
#while (I < $1)
  object { Dome_Face translate <mod(I, 10) * 2.2 - 10, 0, div(I, 10) * 2.2 - 10> }
  #declare I = I + 1;
#end
EOF
}

# Renders scene.pov in folder $1 into $2.png on one thread; leaves the
# log in $2.log and POV-Ray's peak memory in $2.rss (kB).
render() {
  (cd "$1" && /usr/bin/time -v -o "$2.time" povray +Iscene.pov +O"$2.png" +W$width +H$height -D +WT1 \
    >"$2.log" 2>&1)
  grep 'Maximum resident set size' "$1/$2.time" | awk '{print $NF}' >"$1/$2.rss"
}
seconds() { grep "$2" "$1" | sed -E 's/.*\(([0-9.]+) seconds\).*/\1/' | head -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

missed=0
goal() {  # name, value, comparison (ge or le), bound
  local ok
  ok=$(awk -v v="$2" -v b="$4" -v op="$3" 'BEGIN { print (op == "ge" ? v >= b : v <= b) ? "met" : "MISSED" }')
  [ "$ok" = met ] || missed=1
  printf '  %-46s %8s  (goal %s %s)  %s\n' "$1" "$2" "$([ "$3" = ge ] && echo '>=' || echo '<=')" "$4" "$ok"
}

for format in inc mesh2; do
  mkdir -p "$work/$format"
  "$cli" --format "$format" "${grid[@]}" --output-dir "$work/$format" >/dev/null
  closeup >"$work/$format/scene.pov"
  render "$work/$format" one
  field 1 >"$work/$format/scene.pov"
  render "$work/$format" field1
done
field 100 >"$work/mesh2/scene.pov"
render "$work/mesh2" field100
if [ "${MEASURE_UNION_HUNDRED:-0}" = 1 ]; then
  field 100 >"$work/inc/scene.pov"
  render "$work/inc" field100
fi

declare -A size rss parse trace
for f in inc mesh2; do
  size[$f]=$(stat -c %s "$work/$f/Dome.INC")
  rss[$f]=$(cat "$work/$f/one.rss")
  parse[$f]=$(seconds "$work/$f/one.log" "Parse Time:")
  trace[$f]=$(seconds "$work/$f/one.log" "Trace Time:")
done
pixels=$((width * height))
differing=$(compare -metric AE -fuzz 2% "$work/inc/one.png" "$work/mesh2/one.png" null: 2>&1 || true)
degenerate_union=$(grep -c 'Degenerate triangle' "$work/inc/one.log" || true)
degenerate_mesh2=$(grep -c 'Degenerate triangle' "$work/mesh2/one.log" || true)

echo "Default hemisphere, 400 x 160 cells, flat faces, POV-Ray $(povray --version 2>&1 | grep -o 'POV-Ray 3[.0-9]*[0-9]' | head -n 1 | cut -d' ' -f2), ${width} x ${height}, one thread"
printf '  %-10s %12s %12s %10s %10s\n' "" "file bytes" "peak kB" "parse s" "trace s"
for f in inc mesh2; do
  printf '  %-10s %12s %12s %10s %10s\n' "$f" "${size[$f]}" "${rss[$f]}" "${parse[$f]}" "${trace[$f]}"
done
echo "  POV-Ray's degenerate-triangle warnings: union ${degenerate_union}, mesh2 ${degenerate_mesh2}"
echo "  peak kB, one dome in the field scene: union $(cat "$work/inc/field1.rss"), mesh2 $(cat "$work/mesh2/field1.rss")"
echo "  peak kB, a hundred copies: mesh2 $(cat "$work/mesh2/field100.rss")$(
  [ -f "$work/inc/field100.rss" ] && echo ", union $(cat "$work/inc/field100.rss")")"
echo "Goals:"
goal "file size, union / mesh2" "$(ratio "${size[inc]}" "${size[mesh2]}")" ge 2.5
goal "POV-Ray peak memory, union / mesh2" "$(ratio "${rss[inc]}" "${rss[mesh2]}")" ge 2.5
goal "trace time, union / mesh2" "$(ratio "${trace[inc]}" "${trace[mesh2]}")" ge 3
goal "memory of 100 mesh2 copies / of one" \
  "$(ratio "$(cat "$work/mesh2/field100.rss")" "$(cat "$work/mesh2/field1.rss")")" le 1.2
goal "pixels differing by more than 2%, in %" "$(awk -v d="$differing" -v p="$pixels" 'BEGIN { printf "%.3f", 100 * d / p }')" le 1
exit "$missed"
