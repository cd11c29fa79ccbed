#!/usr/bin/env bash
# Lets a real host's VST3 scanner load the Tensora.vst3 bundle and checks what it recorded.
#   tests/vst3/ardour-vst3-scan.sh path/to/Tensora.vst3
# The cache file the scanner writes is the verdict. Exits 77 (skipped) when the scanner is not
# installed.
set -euo pipefail
bundle=${1:?usage: ardour-vst3-scan.sh path/to/Tensora.vst3}
[ -d "$bundle" ] || { echo "no such bundle: $bundle" >&2; exit 1; }
scanner=""
for candidate in /usr/lib/ardour*/ardour-vst3-scanner; do
  [ -x "$candidate" ] && scanner=$candidate
done
if [ -z "$scanner" ]; then
  echo "ardour-vst3-scanner is not installed: skipped"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
cp -r "$bundle" "$scratch/Tensora.vst3"
status=0
(cd "$scratch" && env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$scratch/home" \
    LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    timeout 120 "$scanner" -v -f "$scratch/Tensora.vst3") >"$scratch/scan.log" 2>&1 || status=$?
cat "$scratch/scan.log"
[ "$status" -eq 0 ] || { echo "FAIL: the scanner exited with status $status"; exit 1; }

mapfile -t caches < <(find "$scratch/home/.cache" -name '*.v3i' -type f 2>/dev/null)
[ "${#caches[@]}" -eq 1 ] || { echo "FAIL: expected one .v3i cache file, found ${#caches[@]}"; exit 1; }
info=$(tr '\n' ' ' <"${caches[0]}")
count=$(grep -o '<VST3Info ' <<<"$info" | wc -l)
[ "$count" -eq 1 ] || { echo "FAIL: expected one VST3Info entry, found $count"; exit 1; }

failures=0
expect() {
  local name=$1 wanted=$2 actual
  actual=$(grep -o "<VST3Info [^>]*" <<<"$info" | grep -o " $name=\"[^\"]*\"" | head -n 1 | sed 's/^[^"]*"//; s/"$//')
  if [ "$actual" != "$wanted" ]; then
    echo "FAIL: $name is \"$actual\", expected \"$wanted\""
    failures=$((failures + 1))
  fi
}
expect name Tensora
expect vendor Veldrake
expect category "Instrument|Synth"
expect uid 54656E736F726156656C6472616B6535
expect n_inputs 0
expect n_outputs 2
expect n_midi_inputs 1
[ "$failures" -eq 0 ] || exit 1
echo "PASS: Ardour's VST3 scanner lists Tensora"
