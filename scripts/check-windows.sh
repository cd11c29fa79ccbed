#!/usr/bin/env bash
# Builds Tensora.dll for 32-bit Windows, checks what it exports and imports and that it
# carries the editor's bitmaps (found under Wine as the module finds them), plays a fixed
# script into it under Wine with a Windows build of our render host, plays the same script
# into the Linux build's Tensora.so, and compares the two renderings sample by sample.
# Then the editor window: a Windows host opens a test module's editor under Wine on a
# private X server, plays a mouse gesture into it with window messages and checks what a
# Windows host relies on; the picture on its screen must be its frame buffer, and that
# buffer the one the Linux build draws from the same gesture under Xvfb. Last, Tensora.dll's own
# window plays the session the Linux build plays (tests/editor_window/InstrumentSession.h):
# the parameters, the host calls and the picture must be the same.
#   scripts/check-windows.sh [Linux build folder]   (default build)
# TENSORA_WIN32_BUILD names the cross build folder (default build-win32). Installs, with
# apt-get, the MinGW-w64 compilers and Wine (adding the i386 architecture) when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux_build="$(realpath -m "${1:-$root/build}")"
win_build="$(realpath -m "${TENSORA_WIN32_BUILD:-$root/build-win32}")"
prefix=i686-w64-mingw32
started=$SECONDS

# The largest difference allowed between the two renderings, in units of full scale (1.0).
# Both builds compute in SSE2 double precision; only the C libraries' exp, log, sin and cos
# may differ, in their last bit, which moves a float sample by a few units in its last
# place (1e-7 at full scale). Measured on Debian 12 with Wine 8.0: the renderings are
# identical; a build with x87 arithmetic differs by 9e-8 of the peak.
tolerance=1e-6

fail() {
  echo "check-windows: $*" >&2
  exit 1
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install_missing() {
  local missing=() package
  for package in g++-mingw-w64-i686 wine wine32; do
    installed "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  # wine32 is an i386 package.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  echo "check-windows: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Exactly one export, `main`; imports only from DLLs every Windows has.
check_module() {
  local module="$1" exports imports dll
  $prefix-objdump -f "$module" | grep -q 'file format pei-i386' || fail "$module is not a 32-bit Windows module"
  exports="$($prefix-objdump -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')"
  [ "$exports" = "main" ] || fail "$module exports '${exports//$'\n'/ }', expected only 'main'"
  imports="$($prefix-objdump -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
  for dll in $imports; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | api-ms-win-*) ;;
      *) fail "$module needs $dll, which a Windows machine may not have" ;;
    esac
  done
  module_imports="$imports"
}

install_missing

echo "== cross build ($win_build)"
if [ ! -f "$win_build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$win_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DTENSORA_WERROR=ON \
    -DTENSORA_TESTS=OFF -DTENSORA_BENCH=OFF -DTENSORA_TOOLS=OFF >/dev/null
fi
cmake --build "$win_build" --target Tensora
if [ ! -f "$win_build/host/CMakeCache.txt" ]; then
  cmake -S "$root/tests/windows/cross" -B "$win_build/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$win_build/host"
dll="$win_build/plugin/Tensora.dll"
check_module "$dll"
echo "check-windows: Tensora.dll exports only main (imports: $module_imports)"

echo "== Linux build ($linux_build)"
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
  "$root/scripts/deps.sh" test
  cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTENSORA_WERROR=ON >/dev/null
fi
cmake --build "$linux_build" --target Tensora tensora_wine_render tensora_raw_compare tensora_editor_dispatch_tests \
  tensora_editor_window_tests tensora_scaled_window_tests ||
  fail "the Linux build in $linux_build has no render host (configured without tests?)"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tensora-wine.XXXXXX")"
export WINEPREFIX="$scratch/prefix" WINEARCH=win32 WINEDEBUG=-all
# No offer to download Mono or Gecko, and no window on any display.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "== Wine ($(wine --version))"
cp "$dll" "$win_build/host/WineRender.exe" "$win_build/host/BitmapResourceCheck.exe" "$scratch/"
cd "$scratch"
timeout -k 10 300 wineboot --init </dev/null >wineboot.log 2>&1 ||
  { cat wineboot.log >&2; fail "could not set up a Wine prefix"; }
timeout -k 10 300 wine BitmapResourceCheck.exe Tensora.dll </dev/null ||
  fail "the editor's bitmaps of Tensora.dll are missing or wrong (status $?)"
timeout -k 10 300 wine WineRender.exe Tensora.dll wine.raw </dev/null ||
  fail "WineRender.exe failed under Wine (status $?)"

echo "== Linux"
"$linux_build/tests/windows/tensora_wine_render" "$linux_build/plugin/Tensora.so" linux.raw ||
  fail "the Linux render host failed (status $?)"

comparison="$("$linux_build/tests/windows/tensora_raw_compare" linux.raw wine.raw "$tolerance")" ||
  fail "Tensora.dll under Wine does not render what Tensora.so renders: $comparison"
echo "check-windows: Tensora.dll under Wine renders the Linux samples: $comparison; $((SECONDS - started)) s"

echo "== the editor window under Wine, on a private X server"
cp "$win_build/host/WindowFixture.dll" "$win_build/host/WineEditor.exe" "$scratch/"
check_module WindowFixture.dll
# The renderings ran without a display; this Wine session starts afresh with one.
wineserver -k >/dev/null 2>&1 || true
with_xvfb="$root/tests/support/with-xvfb.sh"
timeout -k 10 300 "$with_xvfb" -- sh -c \
  'wine WineEditor.exe WindowFixture.dll wine-window.raw wine-buffer.raw; status=$?; wineserver -k; exit $status' \
  </dev/null || fail "the editor window failed its checks under Wine (status $?)"
timeout -k 10 120 "$with_xvfb" -- env TENSORA_EDITOR_IMAGE="$scratch/linux-buffer.raw" \
  "$linux_build/tests/gui_window/tensora_editor_dispatch_tests" --gtest_filter='*AScriptedGesture*' \
  </dev/null >linux-editor.log 2>&1 || { cat linux-editor.log >&2; fail "the editor window failed under Xvfb"; }
differing_bytes() { cmp -l "$1" "$2" 2>/dev/null | wc -l; }
cmp -s wine-window.raw wine-buffer.raw ||
  fail "the editor window under Wine does not show its frame buffer ($(differing_bytes wine-window.raw wine-buffer.raw) bytes differ)"
cmp -s wine-buffer.raw linux-buffer.raw ||
  fail "the Windows build draws the editor otherwise than the Linux build ($(differing_bytes wine-buffer.raw linux-buffer.raw) bytes differ)"
echo "check-windows: the editor window under Wine shows the picture the Linux build draws (WindowFixture.dll imports: $module_imports); $((SECONDS - started)) s"

echo "== the instrument's window under Wine: the same clicks as on Linux"
cp "$win_build/host/WineInstrument.exe" "$scratch/"
wineserver -k >/dev/null 2>&1 || true
timeout -k 10 300 "$with_xvfb" -- sh -c \
  'wine WineInstrument.exe Tensora.dll wine-session; status=$?; wineserver -k; exit $status' \
  </dev/null || fail "the instrument's window failed its checks under Wine (status $?)"
timeout -k 10 120 "$with_xvfb" -- env TENSORA_EDITOR_SESSION="$scratch/linux-session" \
  "$linux_build/tests/editor_window/tensora_editor_window_tests" --gtest_filter='*ASessionOfClicks*' \
  </dev/null >linux-session.log 2>&1 || { cat linux-session.log >&2; fail "the instrument's window failed under Xvfb"; }
cmp -s wine-session.txt linux-session.txt ||
  fail "Tensora.dll under Wine ends the session otherwise than Tensora.so: $(diff linux-session.txt wine-session.txt | head -n 20 | tr '\n' ' ')"
cmp -s wine-session.raw linux-session.raw ||
  fail "Tensora.dll's window under Wine shows another picture than Tensora.so's ($(differing_bytes wine-session.raw linux-session.raw) bytes differ)"
echo "check-windows: Tensora.dll's window under Wine ends the session with the parameters, host calls and picture of Tensora.so's; $((SECONDS - started)) s"

echo "== the instrument's window at 200 % under Wine: the same clicks at doubled coordinates"
wineserver -k >/dev/null 2>&1 || true
timeout -k 10 300 "$with_xvfb" -- sh -c \
  'wine WineInstrument.exe Tensora.dll wine-session-2x 2; status=$?; wineserver -k; exit $status' \
  </dev/null || fail "the instrument's window at 200 % failed its checks under Wine (status $?)"
timeout -k 10 120 "$with_xvfb" -- env TENSORA_EDITOR_SESSION="$scratch/linux-session-2x" \
  "$linux_build/tests/editor_window/tensora_scaled_window_tests" --gtest_filter='*TheHostsScaleMessage*' \
  </dev/null >linux-session-2x.log 2>&1 || { cat linux-session-2x.log >&2; fail "the window at 200 % failed under Xvfb"; }
cmp -s wine-session-2x.txt linux-session.txt ||
  fail "Tensora.dll at 200 % ends the session otherwise than at 100 %: $(diff linux-session.txt wine-session-2x.txt | head -n 20 | tr '\n' ' ')"
cmp -s linux-session-2x.txt linux-session.txt ||
  fail "Tensora.so at 200 % ends the session otherwise than at 100 %: $(diff linux-session.txt linux-session-2x.txt | head -n 20 | tr '\n' ' ')"
cmp -s wine-session-2x.raw linux-session-2x.raw ||
  fail "Tensora.dll's window at 200 % shows another picture than Tensora.so's ($(differing_bytes wine-session-2x.raw linux-session-2x.raw) bytes differ)"
echo "check-windows: at 200 % both windows end the session as at 100 %, with the same 800 x 600 picture; $((SECONDS - started)) s"

echo "== the instrument's window under Wine at 192 DPI, in a DPI-aware host that says no scale"
wineserver -k >/dev/null 2>&1 || true
# Set in a session of its own: a window made in the session that changed it still gets 96.
# (Wine reports every process DPI-aware, so a host that is not cannot be shown here.)
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f </dev/null >/dev/null 2>&1 ||
  fail "could not set Wine's DPI"
wineserver -k >/dev/null 2>&1 || true
timeout -k 10 300 "$with_xvfb" -- sh -c \
  'wine WineInstrument.exe Tensora.dll wine-session-dpi dpi; status=$?; wineserver -k; exit $status' \
  </dev/null || fail "the instrument's window at 192 DPI failed its checks under Wine (status $?)"
cmp -s wine-session-dpi.txt linux-session.txt ||
  fail "Tensora.dll at 192 DPI ends the session otherwise than at 100 %: $(diff linux-session.txt wine-session-dpi.txt | head -n 20 | tr '\n' ' ')"
cmp -s wine-session-dpi.raw linux-session-2x.raw ||
  fail "Tensora.dll's window at 192 DPI shows another picture than at 200 % ($(differing_bytes wine-session-dpi.raw linux-session-2x.raw) bytes differ)"
echo "check-windows: at 192 DPI the window takes 200 % from the system where the host is DPI-aware; $((SECONDS - started)) s"
