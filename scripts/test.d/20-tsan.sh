#!/usr/bin/env bash
# ThreadSanitizer: builds the host with -DVYN_SANITIZE=thread in build-tsan and runs the tests
# that send many requests at once through a module (HTTP server, worker pool, bridge, preferences).
set -euo pipefail
cd "${VYN_ROOT:-$(dirname "$0")/../..}"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYN_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$(nproc)" --target host_tests vyn_probe_module
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  build-tsan/host/host_tests --gtest_filter='HttpTest.*:ProcessorTest.*'
