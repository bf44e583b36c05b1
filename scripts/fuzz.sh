#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each: scripts/fuzz.sh BUILD SECONDS.
# A target's seed inputs, if any, are in fuzz/corpus/<target>/; new inputs go to a scratch folder.
set -euo pipefail
build=${1:?build dir}
seconds=${2:-30}
cd "$(dirname "$0")/.."
shopt -s nullglob
found=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  scratch=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "fuzzing $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -print_final_stats=0 "$scratch" "${seeds[@]}" 2>"$scratch.log" || {
      tail -n 60 "$scratch.log"; rm -rf "$scratch" "$scratch.log"; exit 1; }
  tail -n 2 "$scratch.log"
  rm -rf "$scratch" "$scratch.log"
done
[ $found -eq 1 ] || echo "no fuzz targets built"
