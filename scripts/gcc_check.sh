#!/usr/bin/env bash
# Checks that the whole tree (program, tests, benchmarks and tools) compiles with GCC without an
# error or a warning, at a fraction of a build's cost: a syntax-only pass over batches of
# translation units that compile with the same options (build/gcc-check, configured, never built),
# so that the headers common to a batch's units are parsed once for the batch. Units of one batch
# share one scope, so two of them may clash where neither does alone (two helpers of one name in
# anonymous namespaces): a batch that fails is split in halves and checked again, down to single
# units, and only a single unit's failure counts. Each unit on its own is compiled by the test build
# (clang); this pass proves GCC's view of it.
#   bash scripts/gcc_check.sh [jobs] [units per batch]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
batch=${2:-8}
build=build/gcc-check
compiler=${CORVANE_GXX:-g++}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_C_COMPILER="${compiler/g++/gcc}" -DCORVANE_TESTS=ON -DCORVANE_BENCH=ON >/dev/null

# Every C++ object of the build, those of the tools built only on request included, with the command
# that makes it (run from the build folder), the output and dependency file options dropped; then
# the units of equal options in batches, a line each: the options, a tab, the units apart by tabs.
list="$PWD/$build/gcc_check_commands.txt"
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.cpp\.o\): .*/\1/p')
ninja -C "$build" -t commands -s "${objects[@]}" | grep -E -- ' -c [^ ]+\.cpp$' |
  sed -E 's/^ *(ccache )?//; s/ -MD -MT [^ ]+ -MF [^ ]+//; s/ -o [^ ]+ / /; s/ -c ([^ ]+)$/\t\1/' |
  sort -t $'\t' -k1,1 -s |
  awk -F '\t' -v batch="$batch" '
    $1 != options || n == batch { if (n) print line; options = $1; line = $1; n = 0 }
    { line = line "\t" $2; n++ }
    END { if (n) print line }' >"$list"
units=$(ninja -C "$build" -t commands -s "${objects[@]}" | grep -c -E -- ' -c [^ ]+\.cpp$' || true)
count=$(wc -l <"$list")
if [ "$count" -eq 0 ]; then
  echo "gcc-check: no translation units found" >&2
  exit 1
fi

# check_units OPTIONS UNIT...: the units are checked together, and apart when together they fail.
# Diagnostics are printed in one piece per unit.
check_units() {
  local options=$1 output
  shift
  if [ $# -eq 1 ]; then
    if ! output=$(eval "$options -fsyntax-only -Werror -c $1" 2>&1); then
      printf '%s\n' "$output" >&2
      return 1
    fi
    return 0
  fi
  local together
  together=$(mktemp --suffix=.cpp -p "$PWD")
  printf '#include "%s"\n' "$@" >"$together"
  if eval "$options -fsyntax-only -Werror -c $together" >/dev/null 2>&1; then
    rm -f "$together"
    return 0
  fi
  rm -f "$together"
  local half=$(($# / 2)) status=0
  check_units "$options" "${@:1:half}" || status=1
  check_units "$options" "${@:half+1}" || status=1
  return "$status"
}
check_line() {
  local fields
  IFS=$'\t' read -r -a fields <<<"$1"
  check_units "${fields[@]}"
}
export -f check_units check_line
start=$SECONDS
status=0
(cd "$build" && xargs -d '\n' -P "$jobs" -n 1 bash -c 'check_line "$1"' _ <"$list") || status=$?
if [ "$status" -ne 0 ]; then
  echo "gcc-check: $compiler reports errors or warnings (above)" >&2
  exit 1
fi
echo "gcc-check: $units translation units in $count batches compile with $compiler without a warning ($((SECONDS - start)) s)"
