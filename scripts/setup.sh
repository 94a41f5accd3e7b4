#!/usr/bin/env bash
# Installs what Cupolith needs from Debian's packages (only what is missing),
# then configures and builds it. Usage: scripts/setup.sh BUILD_DIR [cmake options...]
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  povray povray-includes locales util-linux
  qt6-base-dev libgl-dev
  xvfb xauth x11-apps xdotool
  qt6-qpa-plugins fonts-dejavu-core
  assimp-utils imagemagick time
  libtinygltf-dev
)
# The glTF Validator runs on Node.js; a Node.js from elsewhere that brings
# its own npm is kept.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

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
if [ ! -f "$build/node/node_modules/gltf-validator/package.json" ] ||
   ! grep -q "\"version\": \"$validator_version\"" "$build/node/node_modules/gltf-validator/package.json"; then
  mkdir -p "$build/node"
  npm install --prefix "$build/node" --no-audit --no-fund --no-save "gltf-validator@$validator_version"
fi

cmake -S "$top" -B "$build" "$@"
cmake --build "$build" -j"$(nproc)"
