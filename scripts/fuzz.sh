#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang 14 (AddressSanitizer and
# UndefinedBehaviorSanitizer, in build/fuzz) and runs each for a while, one after another:
#   bash scripts/fuzz.sh [target ...] [--seconds N] [--jobs J]
# Without targets every harness runs; N seconds each (default 300); J harnesses at once (default 1).
# Each starts from its committed seeds (tests/fuzz/seeds/<target>) and keeps what it finds in
# build/fuzz/corpus/<target>; a crash, leak, hang, out-of-memory input or an input on which the
# reader takes more memory than its allocation bound allows (tests/fuzz/allocation_bound.h) is
# written to build/fuzz/artifacts/<target>/ and fails the run. Reproduce one with
# build/fuzz/tests/fuzz/fuzz_<target> FILE; with CORVANE_FUZZ_ALLOCATIONS=report in the environment
# the harness prints the reader's largest allocation and peak instead of holding it to the bound.
# Before fuzzing, the bound is seen to stop a reader that is unbounded on purpose (bound_self_check).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=300
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*.cpp; do
    name=$(basename "$f" .cpp)
    [ "$name" = seed_writer ] || [ "$name" = bound_self_check ] || targets+=("$name")
  done
fi

compiler=${CORVANE_CLANGXX:-clang++-14}
build=build/fuzz
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_C_COMPILER="${compiler/clang++/clang}" -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz_bound_self_check "${targets[@]/#/fuzz_}" -- -j "$(nproc)"

# The bound must stop an unbounded reader, whether one allocation or many small ones exceed it, and
# leave a bounded one alone; otherwise every harness below would pass whatever its reader takes.
self_check() {
  local input=$build/bound_self_check.input log=$build/bound_self_check.log
  for fault in 0 1; do
    printf "\\x$fault\\x10\\x27" >"$input"  # a count of 10,000 in three bytes
    if "$build/tests/fuzz/fuzz_bound_self_check" "$input" >"$log" 2>&1 ||
      ! grep -q 'allocation bound exceeded' "$log"; then
      echo "fuzz: the allocation bound did not stop an unbounded reader (fault $fault); see $log"
      exit 1
    fi
  done
  printf '\x02\x10\x27' >"$input"
  if ! "$build/tests/fuzz/fuzz_bound_self_check" "$input" >"$log" 2>&1; then
    echo "fuzz: the allocation bound stopped a bounded reader; see $log"
    exit 1
  fi
}
self_check

# Longest input per harness: long enough that a reader whose records cost more per byte than its
# bound says goes past the bound's fixed slack (a few kilobytes of records do), and a whole file or
# database of many records fits.
max_len() {
  case "$1" in
    cell|spatial_store|mark_store|presentation_library|object_catalogue) echo 131072 ;;
    *) echo 65536 ;;
  esac
}

run_one() {
  local target=$1 corpus=$build/corpus/$1 artifacts=$build/artifacts/$1/
  mkdir -p "$corpus" "$artifacts"
  local dict=()
  [ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
  # -len_control=20 lets the inputs grow to the longest five times sooner than libFuzzer's default.
  nice "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len="$(max_len "$target")" -len_control=20 -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" \
    "$corpus" "tests/fuzz/seeds/$target" >"$build/fuzz_$target.log" 2>&1 && echo ok >"$build/fuzz_$target.status" ||
    echo FAILED >"$build/fuzz_$target.status"
}

running=0
for target in "${targets[@]}"; do
  rm -f "$build/fuzz_$target.status"
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
status=0
for target in "${targets[@]}"; do
  result=$(cat "$build/fuzz_$target.status" 2>/dev/null || echo FAILED)
  [ "$result" = ok ] || status=1
  stats=$(grep -E '^#[0-9]+' "$build/fuzz_$target.log" | tail -1 | sed -E 's/ +/ /g' || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$target.log")
  echo "fuzz $target: $result, ${runs:-?} runs; last: $stats"
  [ "$result" = ok ] || grep -E 'ERROR|SUMMARY|Test unit written|No such' "$build/fuzz_$target.log" | head -5 || true
done
exit $status
