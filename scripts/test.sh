#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#   --sanitize: the suite built with clang, AddressSanitizer and UndefinedBehaviorSanitizer
#               (in build-fuzz/), where any report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
if [ "${1:-}" = "--sanitize" ]; then
  bash scripts/build-sanitized.sh
  cd build-fuzz
  # Leaks are not checked (Qt, Fontconfig and the web engine keep what they allocate once), nor
  # new/delete size mismatches, which the web engine's own Chromium code makes on teardown.
  export ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 600
  exit
fi
bash scripts/configure.sh
cmake --build build -j2
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300
