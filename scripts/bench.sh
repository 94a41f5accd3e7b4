#!/usr/bin/env bash
# Builds the benchmark in Release and runs it: the include file writer beside
# the baseline writer and the limit (the same bytes written from memory),
# each case three times, then the table: mode, cells, cells/s, MB/s, peak
# memory, times faster than the baseline, times the limit.
# Then, when run without arguments, the end-to-end comparison of
# bench/meshmaker/compare.sh: the 400 x 160 hemisphere through POV-Ray's
# Parametric macro against cupolith-cli plus POV-Ray.
# Arguments go to the benchmark alone (e.g. --threads=2, --details,
# --benchmark_filter=flat), and then the comparison is left out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
mkdir -p "$build"
echo "Building the benchmark in $build (log: $build/setup.log)" >&2
"$top/scripts/setup.sh" --for test "$build" -DCMAKE_BUILD_TYPE=Release -DCUPOLITH_BUILD_BENCH=ON \
  -DCUPOLITH_BUILD_UI=OFF -DCUPOLITH_BUILD_TESTS=OFF >"$build/setup.log" 2>&1 ||
  { tail -n 30 "$build/setup.log"; echo "the build failed; its log is $build/setup.log"; exit 1; }
# The files go to the real disk, next to the build, unless told otherwise.
export CUPOLITH_BENCH_DIR="${CUPOLITH_BENCH_DIR:-$build/bench-files}"
"$build/bench/bench_writer" "$@"
if (($# == 0)); then
  echo
  "$top/bench/meshmaker/compare.sh" "$build/cli/cupolith-cli"
fi
