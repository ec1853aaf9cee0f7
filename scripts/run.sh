#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it.
#
#   bash scripts/run.sh                   the demo world: demo services on loopback and the program
#   bash scripts/run.sh --ships N         the demo world with N simulated ships (1 to 100000) instead
#                                         of its few hundred
#   bash scripts/run.sh --screenshot FILE the same under a virtual X server (1920x1080); the program
#                                         writes FILE (PNG) once the chart and ships are shown, then quits
#   CORVANE_BASE=DIR bash scripts/run.sh  the program on that base folder, without demo services
# --ships and --screenshot may be given together, in either order.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() {
  echo "usage: bash scripts/run.sh [--ships N] [--screenshot FILE]" >&2
  exit 2
}
screenshot=""
ships=()
wait_tenths=300
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot)
      [ -n "${2:-}" ] || usage
      screenshot=$(realpath -m "$2")
      shift 2
      ;;
    --ships)
      [[ "${2:-}" =~ ^[0-9]{1,6}$ ]] || usage
      ships=(--ships "$2")
      # The services run the traffic model through the history before they are ready: about half a
      # second for each thousand ships on top of the usual few.
      wait_tenths=$((300 + 10#$2 / 100))
      shift 2
      ;;
    *) break ;;
  esac
done

bash scripts/setup.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF
cmake --build "$build" --target corvane corvane-demo-services -j "$(nproc)"

if [ -z "$screenshot" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display is available. Start it from a desktop session, or take a screenshot of it" >&2
  echo "        under a virtual X server instead: bash scripts/run.sh --screenshot corvane.png" >&2
  exit 1
fi

services_pid=""
stop_services() {
  if [ -n "$services_pid" ] && kill -0 "$services_pid" 2>/dev/null; then
    kill -TERM "$services_pid" 2>/dev/null || true
    wait "$services_pid" 2>/dev/null || true
  fi
}
trap stop_services EXIT

if [ -z "${CORVANE_BASE:-}" ]; then
  # The demo world: created on first use under build/, its services started beside the program.
  export CORVANE_BASE="$root/build/demo-world"
  mkdir -p "$CORVANE_BASE"
  ready="$CORVANE_BASE/services.ready"
  rm -f "$ready"
  # Tied to this script: they stop when it ends, however it ends.
  "$build/tools/demoservices/corvane-demo-services" --base "$CORVANE_BASE" --charts "$root/resources/charts" \
    --ready-file "$ready" --stop-with-parent "${ships[@]}" >"$CORVANE_BASE/services.log" 2>&1 &
  services_pid=$!
  for _ in $(seq 1 "$wait_tenths"); do
    [ -f "$ready" ] && break
    if ! kill -0 "$services_pid" 2>/dev/null; then
      echo "run.sh: the demo services did not start:" >&2
      cat "$CORVANE_BASE/services.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -f "$ready" ]; then
    echo "run.sh: the demo services did not report ready within $((wait_tenths / 10)) s (see $CORVANE_BASE/services.log)" >&2
    exit 1
  fi
  echo "run.sh: demo world in $CORVANE_BASE ($(tr '\n' ' ' <"$ready"))"
fi

status=0
if [ -n "$screenshot" ]; then
  rm -f "$screenshot"
  CORVANE_SCREENSHOT="$screenshot" xvfb-run -a -s "-screen 0 1920x1080x24" "$build/corvane" "$@" || status=$?
  if [ "$status" -eq 0 ] && [ -f "$screenshot" ]; then
    echo "run.sh: screenshot written to $screenshot"
  else
    echo "run.sh: no screenshot was written (the program exited with status $status)" >&2
    [ "$status" -ne 0 ] || status=1
  fi
else
  "$build/corvane" "$@" || status=$?
fi
exit "$status"
