#!/usr/bin/env bash
# ThreadSanitizer run of the whole suite: builds the tests with -fsanitize=thread into build/tsan
# (a build of its own: the sanitizers cannot be mixed) and runs every test with the suppressions of
# tests/tsan.supp, which silence only reports from inside the libraries that are not built with
# ThreadSanitizer. Any report fails the run.
# Usage: scripts/tsan.sh [parallel jobs, default: all processors]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
build=build/tsan
flags="-fsanitize=thread -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=OFF -DCORVANE_TESTS=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  "${launcher[@]}"
cmake --build "$build" -j "$jobs"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp second_deadlock_stack=1 halt_on_error=0"
cd "$build"
# Tests run slower under ThreadSanitizer: a longer limit than the usual 300 s.
ctest --output-on-failure -j "$jobs" --timeout 900 2>&1 | tee ctest.log
status=${PIPESTATUS[0]}
if grep -q 'WARNING: ThreadSanitizer' ctest.log; then
  echo "ThreadSanitizer report found in the test output" >&2
  exit 1
fi
exit "$status"
