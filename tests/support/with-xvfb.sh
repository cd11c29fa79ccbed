#!/bin/sh
# Runs a command on a private X server of its own, whatever DISPLAY says, so that tests that
# move the pointer never touch a person's desktop and parallel tests never share a server.
#   with-xvfb.sh [--as-nobody] [Xvfb option...] -- command [argument...]
# --as-nobody runs the server as the user nobody when the script runs as root (elsewhere it
# is ignored), so that it cannot attach shared memory the command makes for itself alone,
# as with a display of another user or another machine.
# The server picks a free display number itself (-displayfd), so parallel runs cannot race
# for one. The command's exit status is the script's.
set -eu
options=""
runner=""
if [ "${1:-}" = "--as-nobody" ]; then
  shift
  if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    runner="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  fi
fi
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options="$options $1"
  shift
done
[ $# -gt 0 ] || { echo "usage: with-xvfb.sh [Xvfb option...] -- command..." >&2; exit 2; }
shift
command -v Xvfb >/dev/null || { echo "with-xvfb.sh: Xvfb is not installed (package xvfb)" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

mkfifo "$scratch/display"
# -noreset: a server resets when its last client goes and refuses connections meanwhile, so
# a test that closes everything and connects again would find no server on a busy machine.
# shellcheck disable=SC2086 # the runner and the options are words
$runner Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset $options 3>"$scratch/display" >"$scratch/log" 2>&1 &
server=$!
if ! read -r number <"$scratch/display"; then
  cat "$scratch/log" >&2
  echo "with-xvfb.sh: the X server did not start" >&2
  exit 2
fi
DISPLAY=":$number"
export DISPLAY
unset WAYLAND_DISPLAY XAUTHORITY
status=0
"$@" || status=$?
exit $status
