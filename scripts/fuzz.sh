#!/usr/bin/env bash
# Builds the fuzz preset (clang) and runs the fuzz targets of the workbook reader and of the
# simulation's session file for a bounded time on the seed corpus, with inputs up to somewhat
# larger than the sample workbook (whose copies are seeds). BK_FUZZ_SECONDS sets the time per
# target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${BK_FUZZ_SECONDS:-20}"

cmake --preset fuzz >/dev/null
cmake --build build/fuzz --parallel "$(nproc)" --target xls_fuzz xls_biff_fuzz xls_cfb_fuzz \
  session_fuzz

run() {
  local target=$1 seeds=$2
  shift 2
  # New finds go to a scratch corpus in the build tree; the committed seeds stay untouched.
  local work="build/fuzz/corpus/$target"
  mkdir -p "$work" build/fuzz/artifacts
  echo "== $target for ${seconds}s"
  "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=262144 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/"$target"- \
    "$@" "$work" "$seeds"
}

run xls_fuzz fuzz/corpus/xls
run xls_cfb_fuzz fuzz/corpus/xls
run xls_biff_fuzz fuzz/corpus/biff
run session_fuzz fuzz/corpus/session -dict=fuzz/session.dict
