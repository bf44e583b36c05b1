#!/usr/bin/env bash
# Installs the Debian packages a step needs, when they are missing.
#   scripts/deps.sh build     compilers, libraries, test and fuzz tools
#   scripts/deps.sh browser   Chromium and Node.js for the browser tests
#   scripts/deps.sh bench     wrk, nginx and PHP-FPM for the comparison benchmarks, perf
#   scripts/deps.sh package   what cpack needs to build the Debian package
set -euo pipefail

declare -A groups=(
  [build]="cmake ninja-build g++ pkg-config clang-14 libclang-rt-14-dev libgtest-dev libgmock-dev
           libbenchmark-dev libboost1.81-dev libboost-url1.81-dev libsqlite3-dev
           libtomlplusplus-dev libcurl4-openssl-dev libssl-dev openssl python3 clang-format-14"
  [browser]="chromium nodejs npm"
  [bench]="wrk nginx php-fpm php-sqlite3 linux-perf"
  [package]="dpkg-dev file"
)

missing=()
for group in "${@:-build}"; do
  for pkg in ${groups[$group]:?unknown group $group}; do
    # A Node.js from another source brings its own npm, which Debian's npm package conflicts with.
    [ "$pkg" = npm ] && command -v npm >/dev/null && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq || true
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
