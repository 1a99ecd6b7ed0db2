#!/usr/bin/env bash
# Configures a build tree (build/ unless named) the way every script builds: clang and Ninja,
# about half the build time of GCC with Make, and line tables as the debug information.
# Arguments after the tree go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
# A tree configured earlier with another generator or compiler starts its configuration afresh
# (what else the tree holds, such as the fuzz corpus, stays).
cache="$dir/CMakeCache.txt"
if [ -f "$cache" ] && ! { grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache" &&
                          grep -q '^CMAKE_CXX_COMPILER:FILEPATH=.*clang++$' "$cache"; }; then
  rm -rf "$cache" "$dir/CMakeFiles"
fi
CXX=clang++ CC=clang cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" >/dev/null
