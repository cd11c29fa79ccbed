# shellcheck shell=bash disable=SC2034
# Sourced by the tests that run sessions in Ardour's headless Lua interpreter
# (tests/realhost/ardour-vst-session.sh, tests/vst3/ardour-vst3-render.sh). Sourcing it only
# looks for Ardour's pieces, each left empty when it is not installed:
#
#   lua            the interpreter (ARDOUR_LUA, else ardour7-lua)
#   vst_scanner    the VST 2.x scanner
#   vst3_scanner   the VST3 scanner
#   float_format   the 32-bit float export format the test's own format is made from
#
# and defines
#
#   ardour_scratch MODULE
#                  $scratch, removed when the test ends (unless KEEP is set), with a home of its
#                  own ($home) that holds the note script and an export preset of 32-bit float,
#                  no dither, no time stamps, and MODULE as $scratch/plugins/Tensora.so;
#                  ardour_paths holds the plug-in folders Ardour is shown (append to it)
#   in_ardour COMMAND...
#                  runs COMMAND in $scratch in that home, at most two minutes, its output
#                  appended to $scratch/ardour.log; answers COMMAND's status
#   ardour COMMAND...
#                  the same, failing the test when COMMAND fails
#   scan SCANNER FILE
#                  lets SCANNER cache what it finds in FILE: Ardour's session tool finds
#                  plug-ins by the scanners' caches
#   differ A B     the first difference of two exports outside the time they carry; empty when
#                  they hold the same samples

ardour_files=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
lua=${ARDOUR_LUA:-$(command -v ardour7-lua || true)}
vst_scanner=
vst3_scanner=
for candidate in /usr/lib/ardour*/ardour-vst-scanner; do
  if [ -x "$candidate" ]; then vst_scanner=$candidate; fi
done
for candidate in /usr/lib/ardour*/ardour-vst3-scanner; do
  if [ -x "$candidate" ]; then vst3_scanner=$candidate; fi
done
float_format=$(ls /usr/share/ardour*/export/"BWAV 32float Export.format" 2>/dev/null | head -n 1 || true)

ardour_scratch() {
  scratch=$(mktemp -d)
  trap '[ -n "${KEEP:-}" ] || rm -rf "$scratch"' EXIT
  home=$scratch/home
  local config=$home/.config/ardour7
  mkdir -p "$scratch/plugins" "$config/scripts" "$config/export"
  cp "$1" "$scratch/plugins/Tensora.so"
  # Ardour takes a scanner cache only when it is strictly newer than the module.
  touch -d "2000-01-01" "$scratch/plugins/Tensora.so"
  ardour_paths=(LXVST_PATH="$scratch/plugins")
  cp "$ardour_files/ardour-notes.lua" "$config/scripts/tensora_notes.lua"
  # Without dither or time stamps two exports of one sound are the same bytes (but for the
  # time the peak chunk carries).
  sed -e 's/name="[^"]*" id="[^"]*"/name="Tensora test float" id="4d1b7e0c-5125-4c2a-9a51-2f7e2a5a5125"/' \
      -e 's/name="broadcast-info" value="true"/name="broadcast-info" value="false"/' \
      "$float_format" >"$config/export/tensora-float.format"
  cat >"$config/export/tensora-float.preset" <<'PRESET'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="9a7c2e11-5125-4f00-8a3b-7e2a5a515125" name="Tensora test float">
  <ExportFormat id="4d1b7e0c-5125-4c2a-9a51-2f7e2a5a5125"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
  </ExportFilename>
</ExportPreset>
PRESET
}

in_ardour() {
  (cd "$scratch" && env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" \
      "${ardour_paths[@]}" timeout 120 "$@") >>"$scratch/ardour.log" 2>&1
}

ardour() {
  in_ardour "$@" ||
    { local status=$?; tail -n 40 "$scratch/ardour.log"; echo "FAIL: $* exited with $status"; exit 1; }
}

scan() {
  ardour env LD_LIBRARY_PATH="$(dirname "$1")" "$1" -f "$2"
}

# Bytes 61 to 64 are the export's time in the peak chunk.
differ() {
  cmp -l "$1" "$2" | awk '$1 < 61 || $1 > 64' | head -n 1
}
