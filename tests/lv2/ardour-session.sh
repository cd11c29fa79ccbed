#!/usr/bin/env bash
# A real LV2 host takes the bundle: Ardour's headless Lua interpreter makes a session with a
# MIDI track whose instrument is Tensora, from the build's bundle only, and loads each preset.
#   tests/lv2/ardour-session.sh path/to/Tensora.lv2
# Exits 77 (skipped) when ardour7-lua is not installed.
set -euo pipefail

bundle=${1:?usage: ardour-session.sh path/to/Tensora.lv2}
bundle=$(cd "$bundle" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
lua=${ARDOUR_LUA:-$(command -v ardour7-lua || true)}
if [ -z "$lua" ]; then
  echo "ardour7-lua is not installed: skipped"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
# A scratch HOME: Ardour writes its configuration and caches there.
status=0
(cd "$scratch" && env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$scratch/home" \
    LV2_PATH="$(dirname "$bundle")" timeout 120 "$lua" "$here/ardour-session.lua" "$scratch/session") \
  >"$scratch/out.log" 2>&1 || status=$?
cat "$scratch/out.log"
[ "$status" -eq 0 ] || { echo "FAIL: ardour7-lua exited with $status"; exit 1; }

failures=0
expect() {
  grep -qxF "$1" "$scratch/out.log" || { echo "FAIL: expected the line '$1'"; failures=$((failures + 1)); }
}
expect "name=Tensora"
expect "creator=Veldrake"
expect "instrument=true"
expect "ports=29"
names=("young's modulus" "moment of inertia" "cross section area" "mass density" "string tension"
       "independent damping" "dependent damping" "excitation point" "record point" "program"
       "exitation function" "exitation length" "number of harmonics" "voices" "volume" "T60"
       "MIDI in" "Kemb 1" "Kemb 2"
       "young's modulus lower bound" "mass density lower bound" "cross section area lower bound"
       "moment of inertia lower bound" "string tension lower bound"
       "young's modulus upper bound" "mass density upper bound" "cross section area upper bound"
       "moment of inertia upper bound" "string tension upper bound")
for index in "${!names[@]}"; do
  expect "port $index=${names[$index]}"
done
expect "preset Piano loads=true program=1.0 volume=0.25"
expect "preset Bass loads=true program=2.0 volume=0.75"
expect "preset B Nylon String 247Hz loads=true program=0.0 volume=0.75"
[ "$failures" -eq 0 ] || exit 1
echo "PASS: Ardour takes Tensora from the bundle, with its ports and presets"
