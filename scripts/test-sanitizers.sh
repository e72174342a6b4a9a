#!/usr/bin/env bash
# Builds everything (extension module, resource library, simulated controller,
# C++ tests) with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/, then runs ctest and pytest against it. The first report of
# either sanitizer ends its process with a failure, which fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/build-asan"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 keeps the build and the run quick; NDEBUG as in the shipped build, so the
# same code runs. pybind11 checks that the GIL is held at every reference count
# change, which no sanitizer sees.
cmake -S . -B "$build" -G Ninja -DVELTO_BUILD_TESTS=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF \
  -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG -DPYBIND11_ASSERT_GIL_HELD_INCREF_DECREF" \
  -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
  -DCMAKE_MODULE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build "$build"  # Ninja runs as many jobs as there are cores

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# The C++ tests hold only this project's allocations: leaks are looked for.
ASAN_OPTIONS="halt_on_error=1:detect_leaks=1" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# Python is not built with the sanitizers, so the runtime is preloaded, with
# libstdc++ beside it (the runtime alone aborts at the first C++ throw). The
# interpreter keeps its own allocations to the end: leak detection is off.
# pytest captures at the Python level only: a report written to fd 2 by a
# process that then ends would otherwise be lost with pytest's capture file.
LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libstdc++.so.6)" \
ASAN_OPTIONS="halt_on_error=1:detect_leaks=0" \
VELTO_BUILD_DIR="$build" \
  python3 -m pytest -q --capture=sys tests/python
