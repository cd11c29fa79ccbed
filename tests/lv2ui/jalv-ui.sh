#!/usr/bin/env bash
# A real LV2 host shows the instrument's window: jalv.gtk3, on a JACK server of this test's
# own (dummy driver, no audio hardware), embeds Tensora's X11 user interface in its GTK window
# (through suil). Run on a private X server:
#   tests/support/with-xvfb.sh -- tests/lv2ui/jalv-ui.sh path/to/Tensora.lv2 FINDER OUT_DIR
# FINDER is tensora_find_editor_window, which looks for a window showing the instrument's
# window of a program pixel for pixel and writes the screen to a PNG in OUT_DIR. First with
# the plug-in fresh (program 0), then with jalv loading the Piano preset, whose values reach
# the window as port events; last on a high-density screen, the server's Xft.dpi at 192, where
# the window is drawn at 200 % (jalv offers its UIs no ui:scaleFactor: the tests of our own
# host cover that). Exits 77 (skipped) when jalv.gtk3, JACK or xprop is missing.
set -euo pipefail

bundle=${1:?usage: jalv-ui.sh path/to/Tensora.lv2 FINDER OUT_DIR}
finder=${2:?usage: jalv-ui.sh path/to/Tensora.lv2 FINDER OUT_DIR}
out=${3:?usage: jalv-ui.sh path/to/Tensora.lv2 FINDER OUT_DIR}
bundle=$(cd "$bundle" && pwd)
for tool in jackd jack_wait jalv.gtk3 xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY (run under tests/support/with-xvfb.sh)"; exit 1; }
mkdir -p "$out"

# shellcheck source=../support/jack-session.sh
. "$(dirname "$0")/../support/jack-session.sh"

export LV2_PATH
LV2_PATH=$(dirname "$bundle")
# GTK and jalv write their settings under HOME; no desktop bus to reach.
export HOME="$scratch/home"
mkdir -p "$HOME"
export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS

start_jack tensora-ui 44100 256

# run NAME PROGRAM [jalv option...]: jalv.gtk3 until the window shows PROGRAM, then closed.
run() {
  local name=$1 program=$2
  shift 2
  jalv.gtk3 "$@" urn:veldrake:tensora >"$scratch/jalv-$name.log" 2>&1 &
  local jalv=$!
  pids+=("$jalv")
  local status=0
  "$finder" "$out/jalv-$name.png" "$program" 30 "${scale:-1}" >"$scratch/find-$name.log" 2>&1 || status=$?
  cat "$scratch/find-$name.log"
  grep -q "^UI: *urn:veldrake:tensora:ui" "$scratch/jalv-$name.log" || fail "jalv did not load the UI ($name)"
  [ "$status" -eq 0 ] || fail "jalv shows no instrument window of program $program ($name)"
  kill -0 "$jalv" 2>/dev/null || fail "jalv ended by itself ($name)"
  kill "$jalv"
  wait "$jalv" 2>/dev/null || true
  unset 'pids[${#pids[@]}-1]'
}

run fresh 0
run piano 1 --preset urn:veldrake:tensora:preset:piano
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
scale=2 run scaled 0
xprop -root -remove RESOURCE_MANAGER
echo "PASS: jalv.gtk3 shows Tensora's window, follows a preset and draws it at 200 % for Xft.dpi 192 (screens in $out)"
