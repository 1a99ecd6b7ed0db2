#!/usr/bin/env bash
# Configures and builds build-fuzz/: clang with AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer's coverage, the tree both the fuzz targets and the sanitized test suite run from.
# Builds the targets named (everything by default).
set -euo pipefail
cd "$(dirname "$0")/.."
CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELARI_FUZZ=ON -DVELARI_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j2 ${1:+--target "$@"}
