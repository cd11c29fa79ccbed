#!/usr/bin/env bash
# A real host plays the VST3 build as it plays the VST 2.x one: Ardour's headless Lua
# interpreter makes one session with Tensora.so and one with Tensora.vst3, each a MIDI track
# struck by the same note script, and exports two seconds of each; both files hold the same
# samples, as Ardour hands both plug-ins the same blocks.
#   tests/vst3/ardour-vst3-render.sh path/to/Tensora.so path/to/Tensora.vst3
# Exits 77 (skipped) when ardour7-lua, Ardour's scanners or its export formats are missing.
set -euo pipefail

module=${1:?usage: ardour-vst3-render.sh Tensora.so Tensora.vst3}
bundle=${2:?usage: ardour-vst3-render.sh Tensora.so Tensora.vst3}
here=$(cd "$(dirname "$0")" && pwd)
realhost=$(cd "$here/../realhost" && pwd)
lua=${ARDOUR_LUA:-$(command -v ardour7-lua || true)}
scanner2= scanner3=
for candidate in /usr/lib/ardour*/ardour-vst-scanner; do [ -x "$candidate" ] && scanner2=$candidate; done
for candidate in /usr/lib/ardour*/ardour-vst3-scanner; do [ -x "$candidate" ] && scanner3=$candidate; done
float_format=$(ls /usr/share/ardour*/export/"BWAV 32float Export.format" 2>/dev/null | head -n 1 || true)
if [ -z "$lua" ] || [ -z "$scanner2" ] || [ -z "$scanner3" ] || [ -z "$float_format" ]; then
  echo "ardour7-lua, Ardour's scanners or its export formats are not installed: skipped"
  exit 77
fi

scratch=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$scratch"' EXIT
home=$scratch/home
config=$home/.config/ardour7
mkdir -p "$scratch/plugins" "$scratch/vst3" "$config/scripts" "$config/export"
cp "$module" "$scratch/plugins/Tensora.so"
cp -r "$bundle" "$scratch/vst3/Tensora.vst3"
# Ardour takes a scanner cache only when it is strictly newer than the module.
touch -d "2000-01-01" "$scratch/plugins/Tensora.so"
find "$scratch/vst3" -exec touch -d "2000-01-01" {} +
cp "$realhost/ardour-notes.lua" "$config/scripts/tensora_notes.lua"
# 32-bit float, no dither, no time stamps.
sed -e 's/name="[^"]*" id="[^"]*"/name="Tensora test float" id="4d1b7e0c-5125-4c2a-9a51-2f7e2a5a5125"/' \
    -e 's/name="broadcast-info" value="true"/name="broadcast-info" value="false"/' \
    "$float_format" >"$config/export/tensora-float.format"
cat >"$config/export/tensora-float.preset" <<'PRESET'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="9a7c2e11-5125-4f00-8a3b-7e2a5a515125" name="Tensora test float">
  <ExportFormat id="4d1b7e0c-5125-4c2a-9a51-2f7e2a5a5125"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
  </ExportFilename>
</ExportPreset>
PRESET

ardour() {
  (cd "$scratch" && env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" \
      LXVST_PATH="$scratch/plugins" VST3_PATH="$scratch/vst3" timeout 120 "$@") >>"$scratch/ardour.log" 2>&1 ||
    { local status=$?; tail -n 40 "$scratch/ardour.log"; echo "FAIL: $* exited with $status"; exit 1; }
}
# Ardour 7.3 under load now and then dies of a signal while it closes a session after an
# export (a double free in its export channels): such a render is a try to make again, never
# a pass. Answers 1 for it; any other failure fails the test.
render() {
  local status=0
  (cd "$scratch" && env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" \
      LXVST_PATH="$scratch/plugins" VST3_PATH="$scratch/vst3" timeout 120 \
      "$lua" "$realhost/ardour-session-render.lua" "$1" tensora) >>"$scratch/ardour.log" 2>&1 || status=$?
  if [ "$status" -gt 128 ]; then
    echo "Ardour ended by signal $((status - 128)) rendering $1"
    return 1
  fi
  [ "$status" = 0 ] || { tail -n 40 "$scratch/ardour.log"; echo "FAIL: rendering $1 exited with $status"; exit 1; }
}
# The scanners' caches are what Ardour's session tool finds plug-ins by.
ardour env LD_LIBRARY_PATH="$(dirname "$scanner2")" "$scanner2" -f "$scratch/plugins/Tensora.so"
ardour env LD_LIBRARY_PATH="$(dirname "$scanner3")" "$scanner3" -f "$scratch/vst3/Tensora.vst3"

ardour "$lua" "$realhost/ardour-session-make.lua" "$scratch/vst2" tensora
ardour "$lua" "$here/ardour-session-make.lua" "$scratch/vst3session" tensora
grep -qx "name=Tensora" "$scratch/ardour.log" || { tail -n 40 "$scratch/ardour.log"; echo "FAIL: no VST3 session"; exit 1; }
# The program is the program list's parameter, which Ardour keeps out of its controls.
grep -qx "parameters=15" "$scratch/ardour.log" || { echo "FAIL: Ardour does not see the fifteen controls"; exit 1; }
# Under load Ardour now and then aligns an export by an output latency short of the output
# port's own (256 frames instead of 272), which moves the whole render: the two are compared
# only when both were aligned alike, else both are made again.
last_latency() { grep '^latency ' "$scratch/ardour.log" | tail -n 1; }
for attempt in 1 2 3; do
  latency2= latency3=
  if render "$scratch/vst2"; then
    latency2=$(last_latency)
    render "$scratch/vst3session" && latency3=$(last_latency)
  fi
  [ -n "$latency2" ] && [ "$latency2" = "$latency3" ] && echo "$latency2" | awk '{ exit $2 != $3 }' && break
  echo "attempt $attempt: the renders were aligned by $latency2 and $latency3"
  [ "$attempt" != 3 ] || { echo "FAIL: Ardour aligned no two renders alike"; exit 1; }
done

two=$scratch/vst2/export.wav
three=$scratch/vst3session/export.wav
# Bytes 61 to 64 are the export's time in the peak chunk.
differ() { cmp -l "$1" "$2" | awk '$1 < 61 || $1 > 64' | head -n 1; }
[ "$(stat -c %s "$two")" = "$(stat -c %s "$three")" ] || { echo "FAIL: the exports differ in length"; exit 1; }
if [ -n "$(differ "$two" "$three")" ]; then
  echo "FAIL: Ardour's VST3 render differs from its VST 2.x render: $(differ "$two" "$three")"
  exit 1
fi
# Two silent renders would agree as well.
python3 - "$three" <<'PY' || { echo "FAIL: the render is silent"; exit 1; }
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = data.find(b'data')
samples = struct.unpack('<%df' % ((len(data) - at - 8) // 4), data[at + 8:at + 8 + ((len(data) - at - 8) // 4) * 4])
sys.exit(0 if max(abs(s) for s in samples) > 1e-4 else 1)
PY
echo "PASS: Ardour renders the same $(stat -c %s "$three") bytes through Tensora.vst3 as through Tensora.so"
