#!/usr/bin/env bash
# Builds the release preset and prints the benchmarks' figures as one table, each beside its
# reference and goal: first paint, the simulated SolidWorks' window, commands with long lists,
# the workbook reader against FreeXL, memory over many writes, the core's commands.
# Arguments go to bench/run.py (--pairs N, --only paint,sim,commands,parse,memory,core).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# FreeXL is the reader's yardstick only; neither the tool nor its tests need it.
if ! dpkg-query -W -f='${Status}' libfreexl-dev 2>/dev/null | grep -q "install ok installed"; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libfreexl-dev
fi
cmake --preset release >/dev/null
cmake --build --preset release --target blattkopf_bench blattkopf_memory_bench \
  blattkopf_parse_bench blattkopf_parse_bench_cfb blattkopf_gui_bench blattkopf_first_paint \
  blattkopf_bare_form >/dev/null

work=build/release/bench/workbooks
mkdir -p "$work/sample" "$work/lists100"
cp data/Blattkopf.xls "$work/sample.xls"
cp data/Blattkopf.xls "$work/sample/Blattkopf.xls"
# A workbook of a few kilobytes: what a reader's peak memory holds whatever the file's size.
cp tests/data/xls/rk_mulrk_boolerr.xls "$work/tiny.xls"
generate() {  # out, arguments of make_large_workbook.py
  local out=$1
  shift
  if [ ! -f "$out" ] || [ "$out" -ot data/Blattkopf.xls ] || [ "$out" -ot bench/make_large_workbook.py ]; then
    /usr/bin/python3 bench/make_large_workbook.py data/Blattkopf.xls "$out" "$@"
  fi
}
generate "$work/x10.xls" --lists 10 --table 10
generate "$work/x100.xls" --lists 100 --table 100
generate "$work/lists100/Blattkopf.xls" --lists 100

exec /usr/bin/python3 bench/run.py build/release "$work" "$@"
