#!/usr/bin/env bash
# Times a clean build of both libraries (tests off) pinned to two cores, and
# prints the wall time and the CPU time (user + sys) it took. The CPU time
# moves less than the wall time when other work shares the machine.
#
#     bash bench/build_time.sh [source dir] [build dir]
set -euo pipefail
source_dir=$(cd "${1:-$(dirname "$0")/..}" && pwd)
build_dir=${2:-$(mktemp -d /tmp/velto_build_time.XXXXXX)}
rm -rf "$build_dir"
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
TIMEFORMAT='%R %U %S'
times=$( { time taskset -c 0,1 cmake --build "$build_dir" -j2 >/dev/null; } 2>&1 )
read -r wall user sys <<<"$times"
extension=$(ls "$build_dir"/lib/Velto_PelluxApi.*.so)
printf 'clean build on two cores: %s s wall, %s s CPU (user %s + sys %s); extension %s bytes\n' \
  "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", u + s }')" "$user" "$sys" "$(stat -c %s "$extension")"
rm -rf "$build_dir"
