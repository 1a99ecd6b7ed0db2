#!/usr/bin/env bash
# Configures and builds build-fuzz/: clang with AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer's coverage, the tree both the fuzz targets and the sanitized test suite run from.
# Builds the targets named (everything by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/configure.sh build-fuzz -DVELARI_FUZZ=ON -DVELARI_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz -j2 ${1:+--target "$@"}
