#!/usr/bin/env bash
# Layout: every tracked C and C++ file as .clang-format lays it out (clang-format 14, Debian's).
# Fix with: git ls-files '*.cc' '*.h' '*.cpp' '*.c' | xargs clang-format-14 -i
set -euo pipefail
cd "${VYN_ROOT:-$(dirname "$0")/../..}"
git ls-files -z '*.cc' '*.h' '*.cpp' '*.c' | xargs -0 clang-format-14 --dry-run --Werror
echo "layout: every file as .clang-format says"
