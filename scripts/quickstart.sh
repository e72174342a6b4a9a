#!/usr/bin/env bash
# Set-up, build, and a first session with the module.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
VELTO_BUILD_DIR="$PWD/build" python3 examples/quickstart.py
