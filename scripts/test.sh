#!/usr/bin/env bash
# Installs what is missing, checks that the tree compiles with GCC without a warning, builds the
# tests with clang 14, AddressSanitizer and UndefinedBehaviorSanitizer (every unit on its own,
# warnings as errors), and runs every test. Any sanitizer report fails the run. At the end it prints
# how long each stage took, in wall-clock and processor time, and the ten slowest tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/ci

# ---- stage times --------------------------------------------------------------------------------
# Processor time is that of the finished child processes (bash's `times`), which a loaded machine
# distorts less than the wall clock; the stage's processor time over its wall-clock time says how
# many cores it kept busy.
times_file=$(mktemp)
stages=()
# Sets cpu to the processor seconds of this shell's finished children (`times` runs in this shell,
# not in a subshell, whose children would be its own).
cpu=0
children_cpu() {
  times >"$times_file"
  cpu=$(awk 'NR == 2 { split($1, u, "m"); split($2, s, "m"); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$times_file")
}
stage_name="" stage_wall=0 stage_cpu=0
begin_stage() {
  children_cpu
  stage_name=$1 stage_wall=$SECONDS stage_cpu=$cpu
  echo "== $stage_name"
}
end_stage() {
  children_cpu
  stages+=("$(printf '%-16s %6d s  %7d s' "$stage_name" "$((SECONDS - stage_wall))" "$((cpu - stage_cpu))")")
  stage_name=""
}
summary() {
  local status=$?
  [ -n "$stage_name" ] && end_stage
  echo
  echo "stage               wall   processor   ($(nproc) cores)"
  printf '%s\n' "${stages[@]}"
  children_cpu
  printf '%-16s %6d s  %7d s\n' total "$SECONDS" "$cpu"
  if [ -f "$build/ctest.log" ]; then
    echo "slowest tests:"
    sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$build/ctest.log" |
      sort -rn | awk 'NR <= 10 { printf "  %8.2f s  %s\n", $1, $2 }'
  fi
  rm -f "$times_file"
  exit "$status"
}
trap summary EXIT
SECONDS=0

# ---- stages -------------------------------------------------------------------------------------
begin_stage set-up
bash scripts/setup.sh
end_stage

begin_stage "compile checks"
bash scripts/gcc_check.sh
bash scripts/check_include_order.sh
end_stage

# The test build is clang's whole view of the tree: each unit compiled alone with warnings as errors,
# the benchmarks and the tools built only on request too (compiled, not linked). The common standard
# and library headers are precompiled; line tables are all the debug information the sanitizers'
# reports need; the tests' own code is not optimised (the code under test is, at -O1), which halves
# its compile time. Every unit keeps both sanitizers.
begin_stage build
rm -f "$build/ctest.log"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_COMPILER=clang-14 -DCORVANE_SANITIZE=ON -DCORVANE_TESTS=ON -DCORVANE_BENCH=ON \
  -DCORVANE_PCH=ON -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DCORVANE_TEST_CODE_OPTIONS=-O0 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.cpp\.o\): .*/\1/p')
mapfile -t linked < <(sed -n 's/^build all: phony //p' "$build/build.ninja" | tr ' ' '\n' | grep -v -x -e '' -e 'bench/all')
ninja -C "$build" -j "$(nproc)" "${linked[@]}" "${objects[@]}"
end_stage

# Half as many tests again as there are cores: a share of the tests wait on the virtual X server,
# their loopback peers or the process start of a sanitized program, and on two cores three at a time
# took 424 s where two took 557 s.
begin_stage tests
status=0
jobs=$(($(nproc) + $(nproc) / 2))
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300) 2>&1 | tee "$build/ctest.log" ||
  status=${PIPESTATUS[0]}
if grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$build/ctest.log"; then
  echo "sanitizer report found in the test output" >&2
  status=1
fi
end_stage
exit "$status"
