#!/usr/bin/env bash
# Builds the VST 2.x layer for 32-bit Windows so that the record layouts are checked for
# that target as well (the static_asserts of platform/vst/VstAbi.h), and checks that a
# module made the way the instrument is exports exactly one symbol, `main`.
#   scripts/check-abi-i686.sh [build folder]   (default build-abi-i686)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-abi-i686}"
prefix=i686-w64-mingw32

if ! command -v $prefix-g++-posix >/dev/null; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq --no-install-recommends g++-mingw-w64-i686
fi

# The layouts first, alone, so that a broken one is reported as such.
echo '#include "platform/vst/VstAbi.h"
static_assert(sizeof(void*) == 4, "not a 32-bit target");' |
  $prefix-g++-posix -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I "$root" -x c++ -

# The platform layer and a minimal module, through the project's own toolchain file.
project="$build/project"
mkdir -p "$project"
cat > "$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(TensoraAbiCheck LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off)
include_directories("$root")
add_subdirectory("$root/platform" platform)
add_library(export_fixture MODULE "$root/tests/platform/ExportFixture.cpp")
target_link_libraries(export_fixture PRIVATE tensora_vst)
tensora_plugin_module(export_fixture)
CMAKE
cmake -S "$project" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build"

module="$build/export_fixture.dll"
exports="$($prefix-objdump -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')"
if [ "$exports" != "main" ]; then
  echo "check-abi-i686: $module exports '${exports//$'\n'/ }', expected only 'main'" >&2
  exit 1
fi
imports="$($prefix-objdump -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
for dll in $imports; do
  case "${dll,,}" in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | api-ms-win-*) ;;
    *) echo "check-abi-i686: $module needs $dll, which a Windows machine may not have" >&2; exit 1 ;;
  esac
done
echo "check-abi-i686: record layouts hold for i686 Windows; $(basename "$module") exports only main (imports: $imports)"
