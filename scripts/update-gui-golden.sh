#!/usr/bin/env bash
# Draws the toolkit's golden pictures again and writes them over tests/gui/golden/*.png.
# Run it only when a change to the drawing is meant; then look at the new pictures and
# commit them with the change.
#   scripts/update-gui-golden.sh [build folder]   (default build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build}")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tensora_gui_golden_tests
TENSORA_UPDATE_GOLDEN=1 "$build/tests/gui/tensora_gui_golden_tests"
git -C "$repo" status --short -- tests/gui/golden
