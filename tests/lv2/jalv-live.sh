#!/usr/bin/env bash
# Plays Tensora live as a musician does with jalv: a JACK server on its dummy driver (no audio
# hardware needed), jalv running the plug-in from the build's bundle, jack_midiseq playing a
# loop of notes into it and jack_rec recording both outputs. The recording must be silent
# until the notes come in and then sound once per loop, where the notes are.
#   tests/lv2/jalv-live.sh path/to/Tensora.lv2 path/to/tensora_sound_bursts
# Exits 77 (skipped) when a JACK tool or jalv is missing.
set -euo pipefail

bundle=${1:?usage: jalv-live.sh path/to/Tensora.lv2 path/to/tensora_sound_bursts}
bursts=${2:?usage: jalv-live.sh path/to/Tensora.lv2 path/to/tensora_sound_bursts}
bundle=$(cd "$bundle" && pwd)
for tool in jackd jack_wait jack_lsp jack_connect jack_midiseq jack_rec jalv; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done

rate=44100
period=256
loop=22050     # the note pattern repeats every half second
note_length=2205
seconds=4

# shellcheck source=../support/jack-session.sh
. "$(dirname "$0")/../support/jack-session.sh"

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
has_port() { jack_lsp | grep -qx "$1"; }
connected() { jack_lsp -c "$1" | grep -q "^   $2\$"; }

export LV2_PATH
LV2_PATH=$(dirname "$bundle")
start_jack tensora-lv2 "$rate" "$period"

# jalv reads commands from its standard input: a pipe this script holds open keeps it waiting.
mkfifo "$scratch/jalv.in"
exec 3<>"$scratch/jalv.in"
# The shortest release (T60 0.1 s), so each note dies away before the next one.
jalv -x -n tensora-live -c t60=0 urn:veldrake:tensora <"$scratch/jalv.in" >"$scratch/jalv.log" 2>&1 &
pids+=($!)
wait_for 20 has_port tensora-live:out_2 || fail "jalv did not bring up the plug-in's ports"
has_port tensora-live:midi_in || fail "jalv shows no MIDI input"

jack_rec -f "$scratch/take.wav" -d "$seconds" -b 32 tensora-live:out_1 tensora-live:out_2 >"$scratch/jack_rec.log" 2>&1 &
recorder=$!
pids+=($recorder)
wait_for 10 connected tensora-live:out_1 jackrec:input1 || fail "jack_rec did not connect"

# A second of silence on record, then the notes: one key 60 at the start of each loop.
sleep 1
jack_midiseq tensora-seq "$loop" 0 60 "$note_length" >"$scratch/jack_midiseq.log" 2>&1 &
pids+=($!)
wait_for 10 has_port tensora-seq:out || fail "jack_midiseq did not start"
jack_connect tensora-seq:out tensora-live:midi_in || fail "cannot connect the sequencer to the plug-in"

# jack_rec ends when it has the seconds it was asked for; a client the server stopped running
# (jackd.log tells) never would, so the wait is bounded and fails with the logs.
finished() { ! kill -0 "$recorder" 2>/dev/null; }
wait_for 60 finished || fail "jack_rec did not finish its $seconds seconds"
status=0
wait "$recorder" || status=$?
[ "$status" -eq 0 ] || fail "jack_rec exited with $status"
[ -s "$scratch/take.wav" ] || fail "jack_rec wrote nothing"

"$bursts" "$scratch/take.wav" "$loop" || fail "the recording does not hold the notes"
