#!/usr/bin/env bash
# Builds the module for the newest CPython 3.12 or later that pyenv holds, in
# build-py<version>/, and runs the pytest suite with it: only from 3.12 on can
# the module refuse sub-interpreters, which the suite then checks. Without such
# an interpreter the run is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

versions="${PYENV_ROOT:-$HOME/.pyenv}/versions"
# Plain releases only (not 3.13.0t or 3.14-dev), 3.12 or later.
version="$(ls "$versions" 2>/dev/null | grep -E '^3\.(1[2-9]|[2-9][0-9])\.[0-9]+$' | sort -V | tail -n 1 || true)"
if [ -z "$version" ] || [ ! -x "$versions/$version/bin/python3" ]; then
  echo "Newer-interpreter run skipped: no CPython 3.12 or later under pyenv."
  exit 0
fi

prefix="$versions/$version"
python="$prefix/bin/python3"
build="$PWD/build-py$version"
echo "Newer-interpreter run with CPython $version"

# Its own build and test packages, with its own cmake and ninja.
PIP_ROOT_USER_ACTION=ignore PIP_DISABLE_PIP_VERSION_CHECK=1 "$python" -m pip install -q -r requirements-dev.txt
cmake="$prefix/bin/cmake"
"$cmake" -S . -B "$build" -G Ninja -DCMAKE_MAKE_PROGRAM="$prefix/bin/ninja" \
  -DVELTO_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Release -DPython_EXECUTABLE="$python" >/dev/null
"$cmake" --build "$build"  # Ninja runs as many jobs as there are cores

VELTO_BUILD_DIR="$build" "$python" -m pytest -q tests/python
