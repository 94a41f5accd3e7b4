#!/usr/bin/env bash
# Installs what building and the tests need, then runs every test, in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-test"
# A unity build: the test programs' sources compiled a batch at a time,
# which halves the build on two cores. Every source still builds on its own
# in the ordinary builds of scripts/run.sh and scripts/bench.sh.
"$top/scripts/setup.sh" --for test "$build" -DCMAKE_BUILD_TYPE=Debug -DCUPOLITH_SANITIZE=ON -DCMAKE_UNITY_BUILD=ON

# Every C++ source follows .clang-format.
if ! (cd "$top" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror); then
  echo "sources differ from .clang-format: run clang-format -i on the files above"
  exit 1
fi
# The parameter-file reader, the fields' number text, the writers' number
# text and the model lists' deflater are fuzzed for a minute below, side by side, in a clang build of
# their own (a unity build too), which compiles while the tests run: many of
# them wait on the disk or on POV-Ray. Only a summary is shown; the full
# logs and any crashing input stay in build-fuzz, never in the source tree.
fuzz="$top/build-fuzz"
mkdir -p "$fuzz/corpus" "$fuzz/field-numbers-corpus" "$fuzz/written-numbers-corpus" "$fuzz/deflate-corpus" \
  "$fuzz/artifacts"
{ cmake -S "$top" -B "$fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCUPOLITH_FUZZ=ON -DCUPOLITH_BUILD_TESTS=OFF -DCUPOLITH_BUILD_UI=OFF -DCMAKE_UNITY_BUILD=ON &&
  nice cmake --build "$fuzz" --target dome_file_fuzzer field_numbers_fuzzer written_numbers_fuzzer element_deflate_fuzzer -j"$(nproc)"; } \
  >"$fuzz/build.log" 2>&1 &
fuzz_build=$!

# The web edition, which tests/web holds to the native program's files and
# drives in chromium: its module and cupolith-cli.js, and the page, built
# while the native tests run, and tested after them.
mkdir -p "$top/build-web"
nice "$top/scripts/web.sh" --build >"$top/build-web/build.log" 2>&1 &
web_build=$!

cd "$build"
# Two more tests than cores: many wait on the disk or on POV-Ray, and the
# cores then take the others.
tests_status=0
ctest --output-on-failure -j"$(($(nproc) + 2))" -E '^web_' || tests_status=$?
web_status=0
wait "$web_build" || web_status=$?
if [ "$web_status" -ne 0 ]; then
  tail -n 40 "$top/build-web/build.log"
  echo "the web build failed; log in $top/build-web/build.log"
  tests_status=1
else
  ctest --output-on-failure -R '^web_' || tests_status=$?
fi
fuzz_status=0
wait "$fuzz_build" || fuzz_status=$?
if [ "$tests_status" -ne 0 ]; then exit "$tests_status"; fi

if [ "$fuzz_status" -ne 0 ]; then
  tail -n 40 "$fuzz/build.log"
  echo "fuzz build failed; log in $fuzz/build.log"
  exit 1
fi
# fuzz NAME CORPUS...: one fuzzer for a minute, its log in build-fuzz.
fuzz() {
  local name=$1
  shift
  "$fuzz/tests/fuzz/$name" -max_total_time=60 -rss_limit_mb=2048 -malloc_limit_mb=64 \
    -max_len=8192 -timeout=10 -artifact_prefix="$fuzz/artifacts/$name-" "$@" >"$fuzz/$name.log" 2>&1
}
fuzz dome_file_fuzzer "$fuzz/corpus" "$top/tests/fuzz/corpus" &
dome_fuzz=$!
fuzz field_numbers_fuzzer "$fuzz/field-numbers-corpus" "$top/tests/fuzz/field_numbers_corpus" &
number_fuzz=$!
fuzz written_numbers_fuzzer "$fuzz/written-numbers-corpus" "$top/tests/fuzz/field_numbers_corpus" &
written_fuzz=$!
deflate_status=0
fuzz element_deflate_fuzzer "$fuzz/deflate-corpus" || deflate_status=$?
dome_status=0
wait "$dome_fuzz" || dome_status=$?
number_status=0
wait "$number_fuzz" || number_status=$?
written_status=0
wait "$written_fuzz" || written_status=$?
for run in "dome_file_fuzzer $dome_status parameter-file reader" "field_numbers_fuzzer $number_status fields' number text" \
  "written_numbers_fuzzer $written_status writers' number text" "element_deflate_fuzzer $deflate_status model lists' deflater"; do
  read -r name status what <<<"$run"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$fuzz/$name.log"
    echo "fuzzing the $what failed; input in $fuzz/artifacts, log in $fuzz/$name.log"
    exit 1
  fi
  echo "Fuzzing the $what: $(grep -E '^Done ' "$fuzz/$name.log" | tail -n 1)"
done
