#!/usr/bin/env bash
# Times two builds of cupolith-cli writing every format at a million cells,
# run after run in turns, so that both see the same machine and disk:
#   bench/compare_builds.sh OLD_CLI NEW_CLI [RUNS] [FOLDER]
# FOLDER (default /dev/shm/cupolith-compare) takes the files; give one on
# the real disk to count its syncs too. Prints, per format, the median wall
# time of each build in milliseconds and their ratio.
set -euo pipefail
old=${1:?old cupolith-cli}
new=${2:?new cupolith-cli}
runs=${3:-5}
folder=${4:-/dev/shm/cupolith-compare}
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
# A million cells: 5 sides of 200 meridians, 1000 parallels.
grid=(--no-wire --sides 5 --meridian 200 --parallel 1000)

millis() {  # PROGRAM ARGS...: wall milliseconds of one run
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-6s %-7s %10s %10s %7s\n' format faces old_ms new_ms new/old
for format in inc mesh2 obj gltf stl 3mf; do
  faces=--smooth
  case $format in stl | 3mf) faces=--no-smooth ;; esac
  : >"$folder/old.times"
  : >"$folder/new.times"
  for ((k = 0; k < runs; ++k)); do
    millis "$old" "${grid[@]}" $faces --format "$format" --output-dir "$folder" >>"$folder/old.times"
    millis "$new" "${grid[@]}" $faces --format "$format" --output-dir "$folder" >>"$folder/new.times"
  done
  o=$(median <"$folder/old.times")
  n=$(median <"$folder/new.times")
  printf '%-6s %-7s %10s %10s %7s\n' "$format" "${faces#--}" "$o" "$n" "$(awk -v o="$o" -v n="$n" 'BEGIN { printf "%.2f", n / o }')"
done
