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
  # while: wait for it rather than fail. apt-get install waits by its lock
  # time-out; apt-get update has none, so it is retried while the lock is
  # the only trouble.
  apt_wait=(-o DPkg::Lock::Timeout=600)
  update_log=$(mktemp)
  trap 'rm -f "$update_log"' EXIT
  for attempt in $(seq 60); do
    apt-get "${apt_wait[@]}" update -qq 2>"$update_log" && break
    if ! grep -q 'Could not get lock' "$update_log" || ((attempt == 60)); then
      cat "$update_log" >&2
      exit 1
    fi
    ((attempt > 1)) || echo "setup: another apt process holds the lock; waiting for it" >&2
    sleep 10
  done
  DEBIAN_FRONTEND=noninteractive apt-get "${apt_wait[@]}" install -y -qq "${missing[@]}" >/dev/null
fi
# Running pip as root is what this machine does on purpose.
PIP_ROOT_USER_ACTION=ignore PIP_DISABLE_PIP_VERSION_CHECK=1 python3 -m pip install -q -r requirements-dev.txt
