#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages a job needs that are not installed yet.
#   scripts/deps.sh build      the plug-in and the command-line renderer
#   scripts/deps.sh package    the Debian package as well (cpack's dependency scan)
#   scripts/deps.sh resources  what drawing the editor's bitmaps again needs
#   scripts/deps.sh windows    the two Windows modules and their archive
#   scripts/deps.sh test       everything the test suite uses as well
set -euo pipefail

build_packages=(cmake g++ ninja-build pkg-config libsndfile1-dev libpng-dev libx11-dev libxext-dev lv2-dev
                dpf-source)
# The Debian package: dpkg-shlibdeps (dpkg-dev) and file find what the binaries need.
package_packages=(dpkg-dev file)
# The Windows modules: Debian's MinGW-w64 cross compilers for 32- and 64-bit Windows, CLAP's
# headers (dpf-source) for the 64-bit CLAP build, and zip for the download
# (scripts/package-windows.sh).
windows_packages=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 dpf-source zip)
# The resource generator: Cairo and FreeType to draw, the Liberation fonts to draw with.
resource_packages=(libcairo2-dev libfreetype-dev fonts-liberation2)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev binutils libfftw3-dev libsamplerate0-dev
               clang libclang-rt-14-dev "${windows_packages[@]}" unzip
               amsynth ardour xvfb libxtst-dev x11-utils "${resource_packages[@]}"
               liblilv-dev lilv-utils sordi jalv jackd2 locales qtractor)
# Checking the Debian package: lintian, and appstreamcli for the metainfo.
package_test_packages=(lintian appstream)

case "${1:-build}" in
  build) wanted=("${build_packages[@]}") ;;
  package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
  resources) wanted=("${build_packages[@]}" "${resource_packages[@]}") ;;
  windows) wanted=("${windows_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}" "${package_packages[@]}" "${package_test_packages[@]}") ;;
  *) echo "usage: scripts/deps.sh build|package|resources|windows|test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The editor's texts are tested under a locale whose decimal mark is a comma; Debian's
# locales package generates none by itself.
if [ "${1:-build}" = test ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  echo "generating the locale de_DE.UTF-8"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
