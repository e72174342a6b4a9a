#!/usr/bin/env bash
# Builds and installs the module with its tests and the simulated controller;
# the build tree stays in build/ for ctest and pytest.
set -euo pipefail
cd "$(dirname "$0")/.."

PIP_ROOT_USER_ACTION=ignore PIP_DISABLE_PIP_VERSION_CHECK=1 python3 -m pip install -q --no-build-isolation \
  -Cbuild-dir=build \
  -Ccmake.define.VELTO_BUILD_TESTS=ON \
  .
