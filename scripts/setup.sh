#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# Idempotent: only missing packages are installed. Run as root (or with sudo available).
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config git ca-certificates
  # second compiler: the test command checks that the tree compiles with clang 14 too; its sanitizer
  # and libFuzzer run-times (only recommended by clang-14) for the fuzzing and clang sanitizer builds;
  # lld, the linker the test build's documented configuration names
  clang-14 libclang-rt-14-dev lld
  # test and benchmark frameworks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # libraries
  libsqlite3-dev zlib1g-dev liblz4-dev libhttp-parser-dev nlohmann-json3-dev libmsgpack-cxx-dev
  libssl-dev openssl libsdl2-dev libcairo2-dev libpixman-1-dev libpango1.0-dev libpng-dev libjpeg62-turbo-dev
  # fonts
  fonts-wqy-microhei fonts-dejavu-core fontconfig
  # tests: real window, Redis peer, catalogue source, benchmark reference client
  xvfb xauth redis-server gdal-data libcurl4-openssl-dev
  # tests: the operator-path tests press keys and buttons through the X server (XTest)
  libxtst-dev
  # tests: independent reference of the rhumb-line geodesy
  libgeographiclib-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# Another apt or dpkg run (an unattended upgrade, a second set-up) may hold the package locks. apt
# waits for the dpkg lock itself (DPkg::Lock::Timeout) and says so, but not for the lock of the
# package lists or of the download cache: a run that fails on one of those is tried again until the
# lock is free, for as long as apt would wait.
lock_wait=600
log=$(mktemp)
trap 'rm -f "$log"' EXIT
apt_get() {
  local waited=0 status
  while :; do
    status=0
    $SUDO apt-get -o DPkg::Lock::Timeout=$lock_wait "$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ]; then return 0; fi
    if ! grep -q 'Could not get lock' "$log" || [ "$waited" -ge "$lock_wait" ]; then return "$status"; fi
    echo "setup: another package manager run holds the lock; waiting for it (${waited} s of at most ${lock_wait} s)"
    sleep 5
    waited=$((waited + 5))
  done
}

echo "setup: installing ${missing[*]}"
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
