#!/usr/bin/env bash
# Builds everything and runs all tests: the native ones, the workbook reader's fuzz targets for
# a bounded time, and the Windows side cross-built and run under Wine.
# BK_SKIP_FUZZ=1 or BK_SKIP_WINE=1 leave those steps out for a quick run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
if [ "${BK_SKIP_FUZZ:-0}" != 1 ]; then
  ./scripts/fuzz.sh
fi
if [ "${BK_SKIP_WINE:-0}" != 1 ]; then
  ./scripts/wine-tests.sh
fi
