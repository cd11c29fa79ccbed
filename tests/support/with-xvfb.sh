#!/bin/sh
# Runs a command on a private X server of its own, whatever DISPLAY says, so that tests that
# move the pointer never touch a person's desktop and parallel tests never share a server.
#   with-xvfb.sh [Xvfb option...] -- command [argument...]
# The server picks a free display number itself (-displayfd), so parallel runs cannot race
# for one. The command's exit status is the script's.
set -eu
options=""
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
# shellcheck disable=SC2086 # the options are words
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp $options 3>"$scratch/display" >"$scratch/log" 2>&1 &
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
