#!/usr/bin/env bash
# Installs what Cupolith needs from Debian's packages (only what is missing),
# then configures and builds it.
# Usage: scripts/setup.sh --for run|test BUILD_DIR [cmake options...]
#   run:  what building and running the programs need;
#   test: that, and the tools the tests and the benchmark use.
set -euo pipefail

# Building, and running the window and POV-Ray's Render.
run_packages=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev qt6-qpa-plugins fonts-dejavu-core
  povray povray-includes
  libtinygltf-dev libfmt-dev
  zlib1g-dev libisal-dev
  libtbb-dev
)
# The tests: GoogleTest, the fuzzer's clang, the format check, an X server
# to drive the window in, the readers the files are checked with, the
# validators of the installed desktop files, and strace to watch the syncs
# of a replaced file; util-linux's setpriv and unshare, e2fsprogs' mkfs.ext4
# for the runs as another user and on file systems of the tests' own;
# emscripten (with TinyGLTF's JSON library) and chromium for the web
# edition and its browser tests (tests/web).
test_packages=(
  lib3mf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  locales util-linux e2fsprogs strace
  xvfb xauth x11-apps xdotool
  assimp-utils imagemagick time
  desktop-file-utils appstream shared-mime-info libxml2-utils groff-base
  admesh
  python3 unzip
  emscripten nlohmann-json3-dev chromium
)

purpose=
if [ "${1:-}" = "--for" ]; then
  purpose=${2:-}
  shift 2 || true
fi
case $purpose in
  run) packages=("${run_packages[@]}") ;;
  test)
    packages=("${run_packages[@]}" "${test_packages[@]}")
    # The glTF Validator runs on Node.js; a Node.js from elsewhere that
    # brings its own npm is kept.
    command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
    ;;
  *)
    echo "usage: $0 --for run|test BUILD_DIR [cmake options...]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
shift
# The Khronos glTF Validator for the tests, from the npm registry, into the
# build folder (never globally); the tests look for it there.
validator_version=2.0.0-dev.3.10
if [ "$purpose" = test ] && { [ ! -f "$build/node/node_modules/gltf-validator/package.json" ] ||
   ! grep -q "\"version\": \"$validator_version\"" "$build/node/node_modules/gltf-validator/package.json"; }; then
  mkdir -p "$build/node"
  npm install --prefix "$build/node" --no-audit --no-fund --no-save "gltf-validator@$validator_version"
fi

cmake -S "$top" -B "$build" "$@"
cmake --build "$build" -j"$(nproc)"
