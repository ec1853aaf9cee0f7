#!/usr/bin/env bash
# Installs what is missing, checks that the tree compiles with clang 14 without a warning, builds the
# tests with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test. Any sanitizer
# report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/clang_check.sh
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_TESTS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300 2>&1 | tee ctest.log
status=${PIPESTATUS[0]}
if grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' ctest.log; then
  echo "sanitizer report found in the test output" >&2
  exit 1
fi
exit "$status"
