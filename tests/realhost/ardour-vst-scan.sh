#!/usr/bin/env bash
# Lets a real host's VST2 scanner load Tensora.so and checks what it recorded about it.
#   tests/realhost/ardour-vst-scan.sh path/to/Tensora.so
# The scanner exits 0 whether or not the plug-in loaded; the cache file it writes is the
# verdict. Exits 77 (skipped) when the scanner is not installed.
set -euo pipefail

module=${1:?usage: ardour-vst-scan.sh path/to/Tensora.so}
[ -f "$module" ] || { echo "no such module: $module" >&2; exit 1; }

scanner=${ARDOUR_VST_SCANNER:-}
if [ -z "$scanner" ]; then
  for candidate in /usr/lib/ardour*/ardour-vst-scanner; do
    [ -x "$candidate" ] && scanner=$candidate
  done
fi
if [ -z "$scanner" ] && command -v dpkg >/dev/null; then
  scanner=$(dpkg -L ardour 2>/dev/null | grep '/ardour-vst-scanner$' | head -n 1 || true)
fi
if [ -z "$scanner" ] || [ ! -x "$scanner" ]; then
  echo "ardour-vst-scanner is not installed: skipped"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/plugins"
cp "$module" "$scratch/plugins/Tensora.so"

echo "scanning with $scanner"
# A scratch HOME, and no XDG overrides, so the cache lands in $scratch/home/.cache.
status=0
(cd "$scratch" && env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
    HOME="$scratch/home" LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    timeout 120 "$scanner" -v -f "$scratch/plugins/Tensora.so") >"$scratch/scan.log" 2>&1 || status=$?
cat "$scratch/scan.log"
if [ "$status" -ne 0 ]; then
  echo "FAIL: the scanner exited with status $status"
  exit 1
fi

mapfile -t caches < <(find "$scratch/home/.cache" -path '*/vst/*.v2i' -type f 2>/dev/null)
if [ "${#caches[@]}" -ne 1 ]; then
  echo "FAIL: expected one .v2i cache file, found ${#caches[@]}"
  find "$scratch" -type f -not -name Tensora.so
  exit 1
fi
echo "== ${caches[0]#"$scratch/home/"}"
cat "${caches[0]}"
echo

info=$(tr '\n' ' ' <"${caches[0]}")
count=$(grep -o '<VST2Info ' <<<"$info" | wc -l)
if [ "$count" -ne 1 ]; then
  echo "FAIL: expected one VST2Info entry, found $count"
  exit 1
fi

failures=0
expect() {
  local name=$1 wanted=$2 actual
  actual=$(grep -o "<VST2Info [^>]*" <<<"$info" | grep -o " $name=\"[^\"]*\"" | head -n 1 | sed 's/^[^"]*"//; s/"$//')
  if [ "$actual" != "$wanted" ]; then
    echo "FAIL: $name is \"$actual\", expected \"$wanted\""
    failures=$((failures + 1))
  fi
}
expect name Tensora
expect creator Veldrake
expect id 892416565
expect category Instrument
expect n_inputs 0
expect n_outputs 2
expect n_midi_inputs 1
expect is_instrument 1
expect can_process_replace 1
expect has_editor 1

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS: the host accepted Tensora"
