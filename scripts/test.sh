#!/usr/bin/env bash
# Sets everything up and runs every test, in a build with AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-test"
"$top/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DCUPOLITH_SANITIZE=ON
cd "$build"
ctest --output-on-failure -j"$(nproc)"
