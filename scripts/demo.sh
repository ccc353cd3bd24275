#!/usr/bin/env bash
# Builds the tool and starts it on the built-in demo session (simulated SolidWorks), or on the
# session file given, a path absolute or relative to the folder the script is called from.
# BK_PROGRAM names a program already built to start instead of building the release.
set -euo pipefail
arguments=()
for argument in "$@"; do
  case "$argument" in
    /* | -*) arguments+=("$argument") ;;
    *) arguments+=("$PWD/$argument") ;;
  esac
done
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
program=${BK_PROGRAM:-}
if [ -z "$program" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release
  program=./build/release/bin/blattkopf
fi
export LANG="${BK_LANG:-de_DE.UTF-8}" LC_ALL="${BK_LANG:-de_DE.UTF-8}"
exec "$program" ${arguments[@]+"${arguments[@]}"}
