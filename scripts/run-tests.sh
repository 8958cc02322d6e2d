#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: once in the normal build,
# once under AddressSanitizer + UndefinedBehaviorSanitizer. The tests start
# their own MariaDB servers on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --sanitize
jobs=$(nproc 2>/dev/null || echo 2)
echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs")
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs")
echo "All tests passed."
