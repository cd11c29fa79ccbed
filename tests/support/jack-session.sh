# Sourced by the tests that run LV2 hosts on JACK (tests/lv2/jalv-live.sh,
# tests/lv2ui/jalv-ui.sh): a scratch folder, the processes started in it ended in reverse
# order when the test ends, failing with every log, and a JACK server of the test's own.
#
#   scratch        the test's folder; logs go in "$scratch"/*.log
#   pids           processes to end; append with pids+=($!)
#   fail MESSAGE   prints MESSAGE and every log, exits 1
#   start_jack NAME RATE PERIOD
#                  a server on the dummy driver (no audio hardware), which no other client
#                  finds and nobody else starts, with no D-Bus device reservation; it runs
#                  in step with its clients: on a loaded machine a late client would otherwise
#                  miss cycles (its notes lost, silence in a recording) or, past half a
#                  second, be dropped and stall; now the server waits up to 10 s for it

scratch=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  local log
  echo "FAIL: $*"
  for log in "$scratch"/*.log; do
    [ -e "$log" ] || continue
    echo "== $(basename "$log")"
    cat "$log"
  done
  exit 1
}

start_jack() {
  export JACK_DEFAULT_SERVER="$1-$$-$RANDOM"
  export JACK_NO_START_SERVER=1
  export JACK_NO_AUDIO_RESERVATION=1
  jackd --name "$JACK_DEFAULT_SERVER" --no-realtime --sync --timeout 10000 -d dummy -r "$2" -p "$3" >"$scratch/jackd.log" 2>&1 &
  pids+=($!)
  jack_wait --server "$JACK_DEFAULT_SERVER" --wait --timeout 10 >"$scratch/jack_wait.log" 2>&1 ||
    fail "the JACK server did not start"
}
