#!/usr/bin/env bash
# Set-up, build, then every test: C++ through CTest, Python through pytest,
# the Microsoft-ABI table check, the Windows run under Wine, fuzzing, the
# sanitizer run and a newer interpreter.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
python3 tools/check_generated.py
ctest --test-dir build --output-on-failure -j "$(nproc)"
VELTO_BUILD_DIR="$PWD/build" python3 -m pytest -q tests/python
python3 tests/abi/check_interface_layouts.py
bash scripts/test-windows.sh
bash scripts/fuzz.sh
bash scripts/test-sanitizers.sh
bash scripts/test-newer-python.sh
