#!/usr/bin/env bash
# Measures the web edition (nothing is asserted): its writers on a dome of
# 10^6 face cells against the native cupolith-cli on one core, the whole
# site's transfer size, and in chromium the first drawn dome and the
# preview's redraw after a keystroke.
# Usage: bench/web_bench.sh NATIVE_CLI   (a Release build's cupolith-cli)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=$(realpath "${1:?usage: $0 NATIVE_CLI}")
"$top/scripts/web.sh" --build >/dev/null
web="$top/build-web/cupolith-cli.js"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 5 sides x 200 meridians x 1000 parallels.
dome=(--meridian 200 --parallel 1000 --no-wire)
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc; }
printf '%-6s %10s %10s %6s\n' format native wasm ratio
for format in inc mesh2 obj gltf stl 3mf; do
  (cd "$work" && rm -f Dome.*)
  n=$(cd "$work" && seconds taskset -c 0 "$native" "${dome[@]}" --format "$format")
  (cd "$work" && rm -f Dome.*)
  w=$(cd "$work" && seconds taskset -c 0 node "$web" "${dome[@]}" --format "$format")
  printf '%-6s %9.2fs %9.2fs %5.2fx\n' "$format" "$n" "$w" "$(echo "$w / $n" | bc -l)"
done
site="$top/build-web/site"
raw=$(find "$site" -type f -exec cat {} + | wc -c)
gzipped=$(find "$site" -type f | while read -r f; do gzip -9c "$f" | wc -c; done | paste -sd+ - | bc)
echo "site: $raw bytes, $gzipped bytes gzipped (each file on its own)"
node "$top/tests/web/browser_test.mjs" "$site" "$native" "$top/build-web/npm/node_modules" --measure | grep '^measure:'
