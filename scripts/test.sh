#!/usr/bin/env bash
# Runs every test: the plain build, the AddressSanitizer + UndefinedBehaviorSanitizer build,
# the fuzz targets for a bounded time, then each extra step in scripts/test.d/ (ThreadSanitizer
# build, browser tests...) in name order. Installs what is missing first.
#
#   VYN_FUZZ_SECONDS   seconds per fuzz target (default 30)
#   VYN_SKIP           space-separated steps to skip: plain asan fuzz <test.d name>
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh build

jobs=$(nproc)
skip=" ${VYN_SKIP:-} "
step() { echo; echo "=== $* ==="; }

configure_and_test() {  # dir, cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

if [[ $skip != *" plain "* ]]; then
  step "plain build"
  configure_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi

if [[ $skip != *" asan "* ]]; then
  step "address + undefined sanitizers"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    configure_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DVYN_SANITIZE=address,undefined
fi

if [[ $skip != *" fuzz "* ]]; then
  step "fuzz targets"
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVYN_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j "$jobs"
  scripts/fuzz.sh build-fuzz "${VYN_FUZZ_SECONDS:-30}"
fi

for extra in scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  name=$(basename "$extra" .sh)
  [[ $skip == *" $name "* ]] && continue
  step "$name"
  VYN_ROOT="$root" bash "$extra"
done
echo; echo "all tests passed"
