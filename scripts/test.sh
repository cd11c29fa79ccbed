#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test:
#   the unit and host-level tests (ctest, last, so its summary closes the output), which
#   include building, unpacking and linting the Debian package (tests/package/check-deb.sh),
#   the AddressSanitizer and ThreadSanitizer builds of the plug-in with the stress test,
#   60 seconds of fuzzing, the 32- and 64-bit Windows record-layout check, both Windows
#   builds under Wine, compared sample by sample with the Linux build, and the Windows zip.
# TENSORA_QUICK=1 runs only the ctest suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTENSORA_WERROR=ON \
  -DTENSORA_TESTS=ON -DTENSORA_BENCH=ON -DTENSORA_TOOLS=ON
cmake --build "$build"

if [ "${TENSORA_QUICK:-0}" != 1 ]; then
  scripts/check-abi-windows.sh
  scripts/check-windows.sh "$build"
  tests/package/check-windows-zip.sh
  scripts/sanitize.sh
  scripts/fuzz.sh
fi

echo "== ctest"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
