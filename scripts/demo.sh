#!/usr/bin/env bash
# The first command on a fresh machine: installs the missing build packages, builds the
# instrument and tensora-render (Release, in build/), and renders the built-in demo to
# tensora-demo.wav in the folder this script is run from. Arguments go to tensora-render,
# e.g. scripts/demo.sh song.mid -o song.wav
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

"$repo/scripts/deps.sh" build

# Tests and benchmarks need packages the demo does not; they are left to scripts/test.sh.
cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTENSORA_TESTS=OFF -DTENSORA_BENCH=OFF
cmake --build "$repo/build" --target Tensora tensora-render

"$repo/build/tools/tensora-render/tensora-render" "$@"

if [ $# -eq 0 ]; then
  echo
  echo "The demo is in $PWD/tensora-demo.wav"
  echo "Listen to it with:  play tensora-demo.wav   (sox's player: apt install sox, as root;"
  echo "or any audio player: mpv, vlc, ffplay, ...)"
fi
