#!/usr/bin/env bash
# Installs what building and running need, builds without the tests, and
# starts Cupolith (arguments go to the window: a .DOM file to open).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --for run "$top/build" -DCMAKE_BUILD_TYPE=Release -DCUPOLITH_BUILD_TESTS=OFF
if [ -x "$top/build/ui/cupolith" ]; then
  exec "$top/build/ui/cupolith" "$@"
fi
exec "$top/build/cli/cupolith-cli" "$@"
