#!/usr/bin/env bash
# Checks that the whole tree (program, tests, benchmarks and tools) compiles with GCC without an
# error or a warning, at a fraction of a build's cost: a syntax-only pass over CMake's unity batches
# (build/gcc-check, configured, never built), so that the headers common to a batch's units are
# parsed once for the batch. Units of one batch share one scope, so two of them may clash where
# neither does alone (two helpers of one name in anonymous namespaces): a batch that fails is split
# in halves and checked again, down to single units, and only a single unit's failure counts. Each
# unit on its own is compiled by the test build (clang); this pass proves GCC's view of it.
#   bash scripts/gcc_check.sh [jobs] [units per batch]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
batch=${2:-8}
build=build/gcc-check
compiler=${CORVANE_GXX:-g++}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_C_COMPILER="${compiler/g++/gcc}" -DCORVANE_TESTS=ON -DCORVANE_BENCH=ON \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE="$batch" >/dev/null

# Every C++ object of the build, those of the tools built only on request included, with the command
# that makes it (run from the build folder); the output and dependency file options are dropped.
list="$PWD/$build/gcc_check_commands.txt"
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.\(cpp\|cxx\)\.o\): .*/\1/p')
ninja -C "$build" -t commands -s "${objects[@]}" | grep -E -- ' -c [^ ]+\.(cpp|cxx)$' |
  sed -E 's/^ *(ccache )?//; s/ -MD -MT [^ ]+ -MF [^ ]+//; s/ -o [^ ]+ / /' >"$list"
count=$(wc -l <"$list")
if [ "$count" -eq 0 ]; then
  echo "gcc-check: no translation units found" >&2
  exit 1
fi

# check_units COMMAND UNIT...: COMMAND compiles one source named last; the units are checked
# together, and apart when together they fail. Diagnostics are printed in one piece per unit.
check_units() {
  local command=${1% -c *} output
  shift
  if [ $# -eq 1 ]; then
    if ! output=$(eval "$command -fsyntax-only -Werror -c $1" 2>&1); then
      printf '%s\n' "$output" >&2
      return 1
    fi
    return 0
  fi
  local together
  together=$(mktemp --suffix=.cxx -p "$PWD")
  printf '#include "%s"\n' "$@" >"$together"
  if eval "$command -fsyntax-only -Werror -c $together" >/dev/null 2>&1; then
    rm -f "$together"
    return 0
  fi
  rm -f "$together"
  local half=$(($# / 2)) status=0
  check_units "$command -c x" "${@:1:half}" || status=1
  check_units "$command -c x" "${@:half+1}" || status=1
  return "$status"
}
# One line of the list: a unity batch is checked as its units, any other source alone.
check_line() {
  local source=${1##* -c }
  if [[ $source == *.cxx ]]; then
    mapfile -t units < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$source")
    check_units "$1" "${units[@]}"
  else
    check_units "$1" "$source"
  fi
}
export -f check_units check_line
start=$SECONDS
status=0
(cd "$build" && xargs -d '\n' -P "$jobs" -n 1 bash -c 'check_line "$1"' _ <"$list") || status=$?
if [ "$status" -ne 0 ]; then
  echo "gcc-check: $compiler reports errors or warnings (above)" >&2
  exit 1
fi
echo "gcc-check: $count batches and units compile with $compiler without a warning ($((SECONDS - start)) s)"
