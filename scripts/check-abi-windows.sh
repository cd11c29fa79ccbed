#!/usr/bin/env bash
# Builds the VST 2.x layer for 32-bit and for 64-bit Windows, so that the record layouts are
# checked for those targets as well (the static_asserts of platform/vst/VstAbi.h: pointers
# and VstIntPtr of 4 bytes on one, 8 on the other, with the natural alignment hosts build
# with), and checks that a module made the way the instrument is exports the entry names its
# hosts look for (main; on 64-bit Windows VSTPluginMain and main) and nothing else.
#   scripts/check-abi-windows.sh [i686|x86_64 ...]   (default both)
# TENSORA_ABI_BUILD names the build folder (default build-abi); each architecture builds
# in a folder of its own inside it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${TENSORA_ABI_BUILD:-$root/build-abi}")"
architectures=("$@")
[ ${#architectures[@]} -gt 0 ] || architectures=(i686 x86_64)
# shellcheck source=scripts/windows-module.sh
source "$root/scripts/windows-module.sh"

install_missing() {
  local missing=() package
  for package in g++-mingw-w64-i686 g++-mingw-w64-x86-64; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

check_architecture() {
  local arch="$1" pointer_size=4 folder="$build/$1"
  windows_arch "$arch"
  [ "$arch" = x86_64 ] && pointer_size=8

  # The layouts first, alone, so that a broken one is reported as such.
  # VstIntPtr is pointer-sized although long is 32 bits on both Windows targets, and every
  # function pointer is a C (cdecl) one.
  "$win_prefix-g++-posix" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I "$root" -x c++ - <<CXX
#include <type_traits>
#include "platform/vst/VstAbi.h"
static_assert(sizeof(void*) == $pointer_size, "not the target asked for");
static_assert(sizeof(VstIntPtr) == sizeof(void*) && sizeof(VstInt32) == 4);
static_assert(std::is_same_v<audioMasterCallback,
                             VstIntPtr(__cdecl*)(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)>);
static_assert(std::is_same_v<AEffectProcessProc, void(__cdecl*)(AEffect*, float**, float**, VstInt32)>);
static_assert(std::is_same_v<VstPluginEntryProc, AEffect*(__cdecl*)(audioMasterCallback)>);
CXX

  # The platform layer and a minimal module, through the project's own toolchain file.
  local project="$folder/project"
  mkdir -p "$project"
  cat >"$project/CMakeLists.txt" <<CMAKE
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
  cmake -S "$project" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" >/dev/null
  cmake --build "$folder"

  local module="$folder/export_fixture.dll"
  check_windows_module "$module" || { echo "check-abi-windows: $arch: the module is not one hosts can load" >&2; exit 1; }
  echo "check-abi-windows: record layouts hold for $arch Windows; $(basename "$module") exports $win_exports (imports: $module_imports)"
}

install_missing
for arch in "${architectures[@]}"; do
  check_architecture "$arch"
done
