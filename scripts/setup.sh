#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian machine:
# GoogleTest (headers, libraries and sources for the Windows cross build),
# clang with its sanitizer and fuzzer runtimes (sanitizer run, fuzzing, the
# Microsoft-ABI layout check), mingw-w64 and Wine (the Windows run), and the
# Python build and test packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(libgtest-dev googletest clang libclang-rt-14-dev llvm
          g++-mingw-w64-x86-64-posix wine64)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  # Another apt process (an unattended upgrade, say) may hold the lock for a
  # while: wait for it rather than fail.
  apt_wait=(-o DPkg::Lock::Timeout=600)
  apt-get "${apt_wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive apt-get "${apt_wait[@]}" install -y -qq "${missing[@]}" >/dev/null
fi
# Running pip as root is what this machine does on purpose.
PIP_ROOT_USER_ACTION=ignore PIP_DISABLE_PIP_VERSION_CHECK=1 python3 -m pip install -q -r requirements-dev.txt
