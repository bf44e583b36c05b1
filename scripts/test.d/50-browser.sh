#!/usr/bin/env bash
# Browser tests: the demo site in headless Chromium (Debian's), driven by playwright-core.
set -euo pipefail
cd "${VYN_ROOT:-$(dirname "$0")/../..}"
scripts/deps.sh browser
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target vynhost vyn_probe_module
cd tests/browser
if [ -f package-lock.json ]; then npm ci --no-audit --no-fund --silent; else npm install --no-audit --no-fund --silent; fi
VYN_BUILD_DIR="$(pwd)/../../build" node --test site.test.mjs members.test.mjs
