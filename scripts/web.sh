#!/usr/bin/env bash
# The web edition: builds the WebAssembly core, cupolith-cli.js and the page
# into build-web/site, then serves the site on http://127.0.0.1:8317/ until
# stopped (Ctrl+C).
# Usage: scripts/web.sh [--build]   (--build: build only, serve nothing)
# Needs Debian's emscripten, libtinygltf-dev, nlohmann-json3-dev and
# libfmt-dev (scripts/setup.sh --for test installs them) and npm.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-web"
site="$build/site"
port=8317
serve=1
case "${1:-}" in
  --build) serve=0 ;;
  "") ;;
  *)
    echo "usage: $0 [--build]" >&2
    exit 2
    ;;
esac

# Debian's emscripten runs its tools on node, and finds the node modules it
# needs in Debian's folder, which a node from elsewhere does not search.
export NODE_PATH=/usr/share/nodejs
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" >/dev/null
fi
jobs=$(nproc)
((jobs > 6)) && jobs=6
cmake --build "$build" --target cupolith-cli cupolith-module -j"$jobs"

# The page's packages, as web/package-lock.json pins them, in the build
# folder (never globally).
npm_folder="$build/npm"
mkdir -p "$npm_folder"
if ! cmp -s "$top/web/package-lock.json" "$npm_folder/package-lock.json" || [ ! -d "$npm_folder/node_modules" ]; then
  cp "$top/web/package.json" "$top/web/package-lock.json" "$npm_folder/"
  (cd "$npm_folder" && npm ci --no-audit --no-fund --loglevel=error)
fi

rm -rf "$site"
mkdir -p "$site/gallery" "$site/presets"
presets=$(cd "$top/presets" && ls -1 *.DOM | sed 's/\.DOM$//' | LC_ALL=C sort | sed 's/.*/"&"/' | paste -sd, -)
NODE_PATH="$npm_folder/node_modules" "$npm_folder/node_modules/.bin/esbuild" "$top/web/src/main.js" \
  --bundle --format=esm --minify --target=es2022 --log-level=warning \
  --alias:cupolith-module="$build/module/cupolith-module.js" \
  --define:PRESETS="[$presets]" --outfile="$site/app.js"
cp "$build/module/cupolith-module.wasm" "$site/"
cp "$top/web/index.html" "$top/web/style.css" "$top/web/manifest.webmanifest" "$top/web/icon.svg" "$site/"
cp "$top/web/gallery/"*.png "$site/gallery/"
cp "$top/presets/"*.DOM "$site/presets/"
# The service worker keeps every file of this build under a name of its own.
files=$(cd "$site" && find . -type f | LC_ALL=C sort | sed 's|^\./||')
list=$( (echo "./"; echo "$files") | sed 's/.*/"&"/' | paste -sd, -)
stamp=$(cd "$site" && cat $files | sha256sum | cut -c1-16)
sed -e "s/__BUILD__/$stamp/" -e "s|__FILES__|[$list]|" "$top/web/sw.js" >"$site/sw.js"
echo "Built $site and $build/cupolith-cli.js"

if ((serve)); then
  echo "Serving http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi
