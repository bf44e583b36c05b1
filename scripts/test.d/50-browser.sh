#!/usr/bin/env bash
# Browser tests: the demo site in headless Chromium (Debian's), driven by playwright-core.
# Every tests/browser/*.test.mjs runs; screenshots land in tests/browser/artifacts/.
set -euo pipefail
cd "${VYN_ROOT:-$(dirname "$0")/../..}"
scripts/deps.sh browser
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target vynhost vyn_probe_module annex
cd tests/browser
if [ -f package-lock.json ]; then npm ci --no-audit --no-fund --silent; else npm install --no-audit --no-fund --silent; fi
VYN_BUILD_DIR="$(pwd)/../../build" node --test *.test.mjs
