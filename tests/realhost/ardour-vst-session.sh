#!/usr/bin/env bash
# A real host keeps the whole state: Ardour's headless Lua interpreter makes a session with
# Tensora (VST 2.x) and renders it; the session is given a state with ranges changed on the
# borders page; Ardour opens it, renders, saves it, and opened again renders the same samples.
#   tests/realhost/ardour-vst-session.sh path/to/Tensora.so path/to/tensora_make_state_chunk
# Exits 77 (skipped) when ardour7-lua or Ardour's VST scanner is not installed.
set -euo pipefail

module=${1:?usage: ardour-vst-session.sh Tensora.so tensora_make_state_chunk}
maker=${2:?usage: ardour-vst-session.sh Tensora.so tensora_make_state_chunk}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/realhost/ardour-session.sh
. "$here/ardour-session.sh"
if [ -z "$lua" ] || [ -z "$vst_scanner" ] || [ -z "$float_format" ]; then
  echo "ardour7-lua, Ardour's VST scanner or its export formats are not installed: skipped"
  exit 77
fi

ardour_scratch "$module"
scan "$vst_scanner" "$scratch/plugins/Tensora.so"

session=$scratch/session
file=$session/tensora.ardour
ardour "$lua" "$here/ardour-session-make.lua" "$session" tensora
grep -qx made "$scratch/ardour.log" || { tail -n 40 "$scratch/ardour.log"; echo "FAIL: no session was made"; exit 1; }
cp "$file" "$scratch/made.ardour"

# The state of a sound made on the borders page, put where Ardour keeps the plug-in's chunk.
"$maker" "$module" "$scratch/state.bin"
state=$(base64 -w 0 "$scratch/state.bin")

# render NAME [save]: exports the session to NAME.wav and notes the output latency Ardour
# aligned the export by in NAME.latency, or "unsettled" when it changed while exporting.
# Returns 1 when Ardour crashed (see the loop below).
render() {
  : >"$scratch/ardour.log"
  local status=0
  in_ardour "$lua" "$here/ardour-session-render.lua" "$session" tensora "${2:-}" || status=$?
  if [ "$status" -gt 128 ]; then
    tail -n 5 "$scratch/ardour.log"
    echo "Ardour ended by signal $((status - 128)) rendering $1"
    return 1
  fi
  [ "$status" = 0 ] || { tail -n 40 "$scratch/ardour.log"; echo "FAIL: rendering $1 exited with $status"; exit 1; }
  grep -qx exported "$scratch/ardour.log" || { tail -n 40 "$scratch/ardour.log"; echo "FAIL: the session was not exported"; exit 1; }
  cp "$session/export.wav" "$scratch/$1.wav"
  sed -n 's/^latency \([0-9]*\) \1$/\1/p' "$scratch/ardour.log" >"$scratch/$1.latency"
  [ -s "$scratch/$1.latency" ] || echo unsettled >"$scratch/$1.latency"
}

# Ardour aligns an export by the output latency it last computed, and under load it may not yet
# have taken in the output port's own latency (272 frames here, but now and then 256): the
# whole render then comes out that much earlier. Renders are compared only when all three
# were aligned alike; otherwise the three are made again. Under load Ardour 7.3 also now and
# then crashes exporting or closing the session (heap corruption found freeing its export
# channels, PortExportChannel's destructor): that try is made again too.
for attempt in 1 2 3; do
  crashed=
  cp "$scratch/made.ardour" "$file"
  render default || crashed=1
  grep -q '<chunk' "$file" || { echo "FAIL: Ardour saved no chunk for Tensora"; exit 1; }
  sed -i "s|\(<chunk[^>]*>\)[^<]*</chunk>|\1$state</chunk>|" "$file"
  grep -qF "$state" "$file" || { echo "FAIL: the state could not be put into the session"; exit 1; }

  [ -z "$crashed" ] && { render opened save || crashed=1; }
  [ -n "$crashed" ] || grep -qx saved "$scratch/ardour.log" || { tail -n 40 "$scratch/ardour.log"; echo "FAIL: the session was not saved"; exit 1; }
  if [ -z "$crashed" ]; then
    saved=$(sed -n 's|.*<chunk[^>]*>\([^<]*\)</chunk>.*|\1|p' "$file")
    [ "$saved" = "$state" ] || { echo "FAIL: Ardour saved another state than it opened"; exit 1; }
    render reopened || crashed=1
  fi
  if [ -n "$crashed" ]; then
    [ "$attempt" != 3 ] || { echo "FAIL: Ardour crashed in every try"; exit 1; }
    continue
  fi

  latencies=$(cat "$scratch"/{default,opened,reopened}.latency | sort -u)
  [ "$latencies" != unsettled ] && [ "$(echo "$latencies" | wc -l)" = 1 ] && break
  echo "attempt $attempt: the renders were aligned by different latencies: ${latencies//$'\n'/ }"
  [ "$attempt" != 3 ] || { echo "FAIL: Ardour aligned no three renders alike"; exit 1; }
done

if [ -n "$(differ "$scratch/opened.wav" "$scratch/reopened.wav")" ] ||
   [ "$(stat -c %s "$scratch/opened.wav")" != "$(stat -c %s "$scratch/reopened.wav")" ]; then
  echo "FAIL: the reopened session does not render the samples it rendered when saved"
  exit 1
fi
if [ -z "$(differ "$scratch/default.wav" "$scratch/opened.wav")" ]; then
  echo "FAIL: the session renders as before its state was changed: the state did not take effect"
  exit 1
fi
echo "PASS: Ardour keeps Tensora's ranges: saved, reopened, the same $(stat -c %s "$scratch/opened.wav") bytes"
