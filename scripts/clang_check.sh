#!/usr/bin/env bash
# Checks that the whole tree (program, tests, benchmarks and tools) compiles with Debian 12's
# clang 14 without an error or a warning: a syntax-only pass of clang++-14 over every C++
# translation unit of a clang configuration (build/clang-check, configured, never built), in
# parallel. Cheap beside a build: no code is generated and nothing is linked.
#   bash scripts/clang_check.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
build=build/clang-check
compiler=${CORVANE_CLANGXX:-clang++-14}
if ! command -v "$compiler" >/dev/null; then
  echo "clang-check: $compiler not found (bash scripts/setup.sh installs clang-14)" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_C_COMPILER="${compiler/clang++/clang}" -DCORVANE_TESTS=ON -DCORVANE_BENCH=ON >/dev/null

# Every C++ object of the build, those of the tools built only on request included; Ninja prints the
# command that makes each one, a line each, run from the build folder.
list="$PWD/$build/clang_check_commands.txt"
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.cpp\.o\): .*/\1/p')
ninja -C "$build" -t commands -s "${objects[@]}" | grep -E -- ' -c [^ ]+\.cpp$' >"$list"
count=$(wc -l <"$list")
if [ "$count" -eq 0 ]; then
  echo "clang-check: no translation units found" >&2
  exit 1
fi

# Each unit's diagnostics are printed in one piece, after it is done, so that parallel runs do not
# interleave their lines.
check_one() {
  local output
  if ! output=$(eval "$1 -fsyntax-only -Werror" 2>&1); then
    printf '%s\n' "$output" >&2
    return 1
  fi
}
export -f check_one
start=$SECONDS
status=0
(cd "$build" && xargs -d '\n' -P "$jobs" -n 1 bash -c 'check_one "$1"' _ <"$list") || status=$?
if [ "$status" -ne 0 ]; then
  echo "clang-check: $compiler reports errors or warnings (above)" >&2
  exit 1
fi
echo "clang-check: $count translation units compile with $compiler without a warning ($((SECONDS - start)) s)"
