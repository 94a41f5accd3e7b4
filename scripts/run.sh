#!/usr/bin/env bash
# Installs what building and running need, builds without the tests, and
# starts Cupolith (arguments go to the window: a .DOM file to open).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --for run "$top/build" -DCMAKE_BUILD_TYPE=Release -DCUPOLITH_BUILD_TESTS=OFF
if [ -x "$top/build/ui/cupolith" ]; then
  # Qt would abort without a display; say what works instead. A platform
  # named by QT_QPA_PLATFORM or -platform may need none: Qt decides.
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] &&
    [[ " $* " != *" -platform "* && " $* " != *" --platform "* ]]; then
    echo "run.sh: the window needs a display (DISPLAY or WAYLAND_DISPLAY); $top/build/cli/cupolith-cli writes domes without one" >&2
    exit 1
  fi
  exec "$top/build/ui/cupolith" "$@"
fi
exec "$top/build/cli/cupolith-cli" "$@"
