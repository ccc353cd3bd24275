#!/usr/bin/env bash
# Builds the tool and starts it on the built-in demo session (simulated SolidWorks).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
export LANG="${BK_LANG:-de_DE.UTF-8}" LC_ALL="${BK_LANG:-de_DE.UTF-8}"
exec ./build/release/bin/blattkopf "$@"
