#!/usr/bin/env bash
# The LV2 tools of Debian's lv2-dev and lilv-utils on the built bundle:
#   tests/lv2/lv2-tools.sh path/to/Tensora.lv2
# lv2_validate finds nothing to report in its Turtle, lv2ls finds the plug-in, lv2info lists
# every port the binary serves, lv2bench runs it. Exits 77 (skipped) when a tool is missing.
set -euo pipefail

bundle=${1:?usage: lv2-tools.sh path/to/Tensora.lv2}
bundle=$(cd "$bundle" && pwd)
uri=urn:veldrake:tensora
for tool in lv2_validate sord_validate lv2ls lv2info lv2bench; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done
# Only the build's bundle: an installed copy must not answer for it.
export LV2_PATH=$(dirname "$bundle")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

echo "== lv2_validate"
report=$(lv2_validate "$bundle"/*.ttl 2>&1) || fail "lv2_validate exited with $?"
echo "$report"
# It names the files of the LV2 vocabularies it skips; anything else is a finding.
findings=$(grep -v -e '^Skipping file ' -e '^Found 0 errors among ' <<<"$report" || true)
[ -z "$findings" ] || fail "lv2_validate reported: $findings"
grep -q '^Found 0 errors among ' <<<"$report" || fail "lv2_validate did not report 0 errors"

echo "== lv2ls"
listing=$(lv2ls 2>&1)
echo "$listing"
grep -qx "$uri" <<<"$listing" || fail "lv2ls does not list $uri"

echo "== lv2info"
info=$(lv2info "$uri" 2>&1) || fail "lv2info exited with $?"
echo "$info"
symbols=(youngs_modulus moment_of_inertia cross_section_area mass_density string_tension
         independent_damping dependent_damping excitation_point record_point program
         excitation_function excitation_length harmonic_count voices volume t60
         midi_in out_1 out_2
         youngs_modulus_lower mass_density_lower cross_section_area_lower moment_of_inertia_lower
         string_tension_lower youngs_modulus_upper mass_density_upper cross_section_area_upper
         moment_of_inertia_upper string_tension_upper)
for index in "${!symbols[@]}"; do
  # Each port's block: its number, then its symbol a few lines below.
  block=$(awk -v want="Port $index:" '$0 ~ "^[[:space:]]*Port [0-9]+:" { on = ($1 " " $2 == want) } on' <<<"$info")
  grep -q "Symbol: *${symbols[$index]}\$" <<<"$block" || fail "lv2info shows no port $index '${symbols[$index]}'"
done
ports=$(grep -c '^[[:space:]]*Port [0-9]*:' <<<"$info" || true)
[ "$ports" -eq ${#symbols[@]} ] || fail "lv2info lists $ports ports, expected ${#symbols[@]}"
grep -q 'Required Features: *http://lv2plug.in/ns/ext/urid#map' <<<"$info" || fail "urid:map is not required"

echo "== lv2bench"
bench=$(timeout 60 lv2bench -n 441000 -b 512 "$uri" 2>&1) || fail "lv2bench exited with $?"
echo "$bench"
grep -q "$uri" <<<"$bench" || fail "lv2bench did not run $uri"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS: the LV2 tools accept the bundle"
