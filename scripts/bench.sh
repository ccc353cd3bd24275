#!/usr/bin/env bash
# Builds the release preset and runs the in-process command benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target blattkopf_bench
exec ./build/release/bench/blattkopf_bench "$@"
