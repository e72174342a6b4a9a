#!/usr/bin/env bash
# Cross-builds everything that needs no Python for 64-bit Windows with
# mingw-w64 and runs the C++ tests under Wine: headless, in a Wine prefix of
# its own inside the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in x86_64-w64-mingw32-g++-posix wine cmake ninja; do
  command -v "$tool" >/dev/null || { bash scripts/setup.sh; break; }
done

build="$PWD/build-windows"
cmake -S . -B "$build" -G Ninja -Wno-deprecated \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVELTO_BUILD_TESTS=ON -DVELTO_BUILD_EXTENSION=OFF
cmake --build "$build"

# The first start of a fresh prefix sets it up (some ten seconds); do it
# here rather than inside the tests' time limit. No display is needed.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi
ctest --test-dir "$build" --output-on-failure
