#!/usr/bin/env bash
# Checks that the whole tree (program, tests, benchmarks and tools) compiles with GCC without an
# error or a warning, at a fraction of a build's cost: a syntax-only pass over unity batches, each a
# file that includes units of one build target (the benchmarks, which have no main of their own,
# count as one target), so that the headers common to a batch's units are parsed once for the
# batch. By default a whole target is one batch; with a size N, a target of more than N units is
# dealt evenly over as few batches of at most N as hold it. The largest batches go first, so that
# the jobs finish together. The build folder build/gcc-check is configured, never built. Units of
# one batch share one scope, so two of them may clash where neither does alone (two file-local
# helpers of one name, a macro, a `using namespace`): a batch that fails is split in halves and
# checked again, down to single units, and only a single unit's failure counts; the batches that
# had to be split are named and counted, since they cost time. Each unit on its own is compiled by
# the test build (clang); this pass proves GCC's view of it.
#   bash scripts/gcc_check.sh [jobs] [units per batch, 0 for whole targets]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
batch=${2:-0}
root=$PWD
build=$root/build/gcc-check
compiler=${CORVANE_GXX:-g++}
work=$build/batches

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_C_COMPILER="${compiler/g++/gcc}" -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DCMAKE_CXX_COMPILER_LAUNCHER= \
  -DCORVANE_TESTS=ON -DCORVANE_BENCH=ON >/dev/null
rm -rf "$work"
mkdir -p "$work"

# Every C++ object of the build, those of the tools built only on request included, with the command
# that makes it; then a line per batch: the options, a tab, the batch's units apart by tabs.
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.cpp\.o\): .*/\1/p')
ninja -C "$build" -t commands -s "${objects[@]}" | grep -E -- ' -c [^ ]+\.cpp$' |
  sed -E 's/^ *(ccache )?//; s#^(.* -o ([^ ]*/)?CMakeFiles/([^/]+)\.dir/[^ ]+ .*)$#\3\t\1#' |
  sed -E 's/^bench_[^\t]*\t/bench\t/; s/ -MD -MT [^ ]+ -MF [^ ]+//; s/ -o [^ ]+ / /; s/ -c ([^ ]+)$/\t\1/' |
  sort -t $'\t' -k1,1 -s |
  awk -F '\t' -v batch="$batch" '
    # A target of n units goes in as few batches of at most `batch` units as hold it (0: one
    # batch), its units dealt evenly over them.
    function flush(   k, i, j, line) {
      if (!n) return
      k = batch > 0 ? int((n + batch - 1) / batch) : 1
      for (i = 0; i < k; i++) {
        line = options
        for (j = int(i * n / k) + 1; j <= int((i + 1) * n / k); j++) line = line "\t" unit[j]
        print line
      }
      n = 0
    }
    $1 != target { flush(); target = $1; options = $2 }
    { unit[++n] = $3 }
    END { flush() }' |
  awk -F '\t' '{ print NF "\t" $0 }' | sort -t $'\t' -k1,1nr -s | cut -f 2- >"$work/batches.txt"
units=$(awk -F '\t' '{ n += NF - 1 } END { print n + 0 }' "$work/batches.txt")
count=$(wc -l <"$work/batches.txt")
if [ "$count" -eq 0 ]; then
  echo "gcc-check: no translation units found" >&2
  exit 1
fi

# check_units NAME OPTIONS UNIT...: the units are checked together, and apart when together they
# fail. Diagnostics are printed in one piece per unit.
check_units() {
  local name=$1 options=$2 output
  shift 2
  if [ $# -eq 1 ]; then
    if ! output=$(cd "$build" && eval "$options -fsyntax-only -Werror -c $1" 2>&1); then
      printf '%s\n' "$output" >&2
      return 1
    fi
    return 0
  fi
  local together="$work/$name.cpp" unit
  : >"$together"
  for unit in "$@"; do
    case "$unit" in /*) ;; *) unit=$(cd "$build" && realpath -m "$unit") ;; esac
    printf '#include "%s"\n' "$unit" >>"$together"
  done
  if (cd "$build" && eval "$options -fsyntax-only -Werror -c $together") >/dev/null 2>&1; then
    return 0
  fi
  echo "gcc-check: batch $name split (its units clash together): ${*##*/}" >&2
  : >"$work/$name.split"
  local half=$(($# / 2)) status=0
  check_units "${name}a" "$options" "${@:1:half}" || status=1
  check_units "${name}b" "$options" "${@:half+1}" || status=1
  return "$status"
}
check_line() {
  local fields
  IFS=$'\t' read -r -a fields <<<"${1#*$'\t'}"
  check_units "${1%%$'\t'*}" "${fields[@]}"
}
export -f check_units check_line
export build work
start=$SECONDS
status=0
awk '{ print NR "\t" $0 }' "$work/batches.txt" |
  xargs -d '\n' -P "$jobs" -n 1 bash -c 'check_line "$1"' _ || status=$?
# Batches that failed together and were checked again in halves: the first number counts the
# batches of batches.txt, the second every split down to single units.
split=$(find "$work" -maxdepth 1 -name '*.split' | sed 's#.*/##' | grep -c -E '^[0-9]+\.split$' || true)
splits=$(find "$work" -maxdepth 1 -name '*.split' | wc -l)
if [ "$status" -ne 0 ]; then
  echo "gcc-check: $compiler reports errors or warnings (above); $split of $count batches split" >&2
  exit 1
fi
echo "gcc-check: $units translation units in $count batches compile with $compiler without a warning" \
  "($((SECONDS - start)) s; $split batches split, $splits splits in all)"
