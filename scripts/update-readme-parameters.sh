#!/usr/bin/env bash
# Writes the README's table of parameters again from the parameter table
# (control/ParameterTable.h), after a change to it. Builds the writer in build/ if needed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target tensora-parameter-table
"$build/control/tensora-parameter-table" --update README.md
