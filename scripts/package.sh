#!/usr/bin/env bash
# Builds the Debian package build/tensora_<version>_<arch>.deb: installs the missing build
# packages, builds the plug-in and tensora-render (Release, in build/, as scripts/demo.sh
# does) and packs what `cmake --install` would install under /usr.
# Install it as root (or with sudo):  apt install ./build/tensora_*.deb
# Remove it:  apt remove tensora
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

"$repo/scripts/deps.sh" package

cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTENSORA_TESTS=OFF -DTENSORA_BENCH=OFF
cmake --build "$repo/build"
(cd "$repo/build" && cpack -G DEB)
echo
echo "The package is $(ls "$repo"/build/tensora_*.deb)"
echo "Install it with:  sudo apt install ./build/tensora_*.deb"
