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
# shellcheck source=tests/realhost/ardour-session.sh
. "$realhost/ardour-session.sh"
if [ -z "$lua" ] || [ -z "$vst_scanner" ] || [ -z "$vst3_scanner" ] || [ -z "$float_format" ]; then
  echo "ardour7-lua, Ardour's scanners or its export formats are not installed: skipped"
  exit 77
fi

ardour_scratch "$module"
mkdir -p "$scratch/vst3"
cp -r "$bundle" "$scratch/vst3/Tensora.vst3"
# Ardour takes a scanner cache only when it is strictly newer than the module.
find "$scratch/vst3" -exec touch -d "2000-01-01" {} +
ardour_paths+=(VST3_PATH="$scratch/vst3")

# Ardour 7.3 under load now and then dies of a signal while it closes a session after an
# export (a double free in its export channels): such a render is a try to make again, never
# a pass. Answers 1 for it; any other failure fails the test.
render() {
  local status=0
  in_ardour "$lua" "$realhost/ardour-session-render.lua" "$1" tensora || status=$?
  if [ "$status" -gt 128 ]; then
    echo "Ardour ended by signal $((status - 128)) rendering $1"
    return 1
  fi
  [ "$status" = 0 ] || { tail -n 40 "$scratch/ardour.log"; echo "FAIL: rendering $1 exited with $status"; exit 1; }
}
scan "$vst_scanner" "$scratch/plugins/Tensora.so"
scan "$vst3_scanner" "$scratch/vst3/Tensora.vst3"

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
