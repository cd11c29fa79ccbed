#!/usr/bin/env bash
# Draws the pictures of the instrument's window again with tensora-snapshot and writes them
# over docs/editor-*.png. Run it only when a change to the window is meant; then look at the
# new pictures and commit them with the change.
#   scripts/update-editor-snapshots.sh [build folder]   (default build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build}")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target tensora_editor_snapshot_tests
TENSORA_UPDATE_SNAPSHOTS=1 "$build/tests/snapshot/tensora_editor_snapshot_tests"
git -C "$repo" status --short -- docs
