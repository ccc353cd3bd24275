#!/usr/bin/env bash
# Builds everything and runs all tests, then the workbook reader's fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
if [ -x scripts/fuzz.sh ] && [ "${BK_SKIP_FUZZ:-0}" != 1 ]; then
  ./scripts/fuzz.sh
fi
