#!/usr/bin/env bash
# Measures the web edition (nothing is asserted): its writers on a dome of
# 10^6 face cells against the native cupolith-cli on one core, the whole
# site's transfer size, and in chromium the first drawn dome and the
# preview's redraw after a keystroke.
# Usage: bench/web_bench.sh NATIVE_CLI [WEB_CLI_JS]
#   NATIVE_CLI  a Release build's cupolith-cli
#   WEB_CLI_JS  a cupolith-cli.js to time instead of a fresh build-web one
#               (then neither the site nor the page is measured)
# Environment: RUNS (default 5) runs of each command, CORE (default 0) the
# one core both programs run on, FOLDER (default /dev/shm/cupolith-web-bench)
# where the files go.
#
# What is timed is the write itself: each command's wall time on the big
# dome less the median of the same command on a dome of one cell, which
# takes node's start, the module's compile and the process's own start and
# end off both sides. Both run on the same core (the native writers then
# use one thread, the web edition always does), in turns: native big, web
# big, native tiny, web tiny, RUNS times; the medians are printed. The files
# go to a tmpfs, so that neither side waits for the disk.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=$(realpath "${1:?usage: $0 NATIVE_CLI [WEB_CLI_JS]}")
if [ -n "${2:-}" ]; then
  web=$(realpath "$2")
  page=0
else
  "$top/scripts/web.sh" --build >/dev/null
  web="$top/build-web/cupolith-cli.js"
  page=1
fi
runs=${RUNS:-5}
core=${CORE:-0}
work=${FOLDER:-/dev/shm/cupolith-web-bench}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
# 5 sides x 200 meridians x 1000 parallels; the tiny dome has one cell.
big=(--meridian 200 --parallel 1000 --no-wire --output-dir "$work")
tiny=(--meridian 1 --parallel 1 --no-wire --output-dir "$work")

millis() { # PROGRAM ARGS...: wall milliseconds of one run on the core
  local start end
  start=$(date +%s%N)
  taskset -c "$core" "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-6s %11s %11s %6s   %s\n' format native_ms wasm_ms ratio '(whole runs: native, wasm; tiny: native, wasm)'
for format in inc mesh2 obj gltf stl 3mf; do
  for series in nb wb nt wt; do : >"$work/$series.times"; done
  for ((k = 0; k < runs; ++k)); do
    millis "$native" "${big[@]}" --format "$format" >>"$work/nb.times"
    millis node "$web" "${big[@]}" --format "$format" >>"$work/wb.times"
    millis "$native" "${tiny[@]}" --format "$format" >>"$work/nt.times"
    millis node "$web" "${tiny[@]}" --format "$format" >>"$work/wt.times"
  done
  nb=$(median <"$work/nb.times") wb=$(median <"$work/wb.times")
  nt=$(median <"$work/nt.times") wt=$(median <"$work/wt.times")
  awk -v f="$format" -v nb="$nb" -v wb="$wb" -v nt="$nt" -v wt="$wt" 'BEGIN {
    n = nb - nt; w = wb - wt
    printf "%-6s %11d %11d %5.2fx   (%d, %d; %d, %d)\n", f, n, w, w / n, nb, wb, nt, wt }'
done
((page)) || exit 0
site="$top/build-web/site"
raw=$(find "$site" -type f -exec cat {} + | wc -c)
gzipped=$(find "$site" -type f | while read -r f; do gzip -9c "$f" | wc -c; done | paste -sd+ - | bc)
echo "site: $raw bytes, $gzipped bytes gzipped (each file on its own)"
node "$top/tests/web/browser_test.mjs" "$site" "$native" "$top/build-web/npm/node_modules" --measure | grep '^measure:'
