#!/usr/bin/env bash
# Sets everything up and starts Cupolith.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" "$top/build" -DCMAKE_BUILD_TYPE=Release
if [ -x "$top/build/ui/cupolith" ]; then
  exec "$top/build/ui/cupolith" "$@"
fi
exec "$top/build/cli/cupolith-cli" "$@"
