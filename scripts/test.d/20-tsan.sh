#!/usr/bin/env bash
# ThreadSanitizer: builds with -DVYN_SANITIZE=thread in build-tsan and runs the tests that work
# from many threads at once: the HTTP server (plain and TLS) and its lane hand-off, bridge,
# preferences, the mail outbox, log files reopened while written and the host-name cache; the
# store's concurrent read-modify-write sessions (readers that went stale and run again, readers
# beside an open writer); 64 voters on one poll through the module.
set -euo pipefail
cd "${VYN_ROOT:-$(dirname "$0")/../..}"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYN_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$(nproc)" --target host_tests host_store_tests tag_page_tests vyn_probe_module
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build-tsan/host/host_tests --gtest_filter='HttpTest.*:WaitingPageTest.*:ProcessorTest.*:LogTest.*:HostNamesTest.*:TlsTest.*:OutboxTest.*'
build-tsan/host/store/host_store_tests --gtest_filter='StoreReliabilityTest.*'
build-tsan/module/tag_page_tests --gtest_filter='PollVotesTest.Concurrent*'
