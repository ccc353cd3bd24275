#!/usr/bin/env bash
# The Windows side: cross-builds core, sim, xls, com and their tests with MinGW-w64, registers
# the test automation servers in a throw-away Wine prefix and runs the tests under Wine, then
# checks that the tests called every member of the two automation interfaces through COM.
# Bounded in time; a run that fails or hangs is tried once more on a fresh prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BK_MINGW_BUILD:-$root/build/mingw}
limit=${BK_WINE_TIMEOUT:-600}

packages=(mingw-w64 g++-mingw-w64-x86-64-posix wine wine64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBK_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

# Wine's view of a path on this machine.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# One run on a fresh prefix in $1.
run_once() {
  local tmp=$1
  export WINEPREFIX=$tmp/prefix HOME=$tmp WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  mkdir -p "$tmp/logs"
  export BK_COM_LOGS
  BK_COM_LOGS=$(winpath "$tmp/logs")
  # The prefix is ready only once its first wineserver is gone; from then on one server
  # stays up for all programs and is ended by the exit trap.
  wineboot --init >/dev/null 2>&1
  wineserver -w
  wineserver -p

  local servers=$build/tests/com
  wine "$servers/sw_server.exe" --register \
    "--session \"$(winpath "$root/data/demo-session.json")\" --log \"$BK_COM_LOGS\\registered.sw_server.log\""
  wine "$servers/excel_server.exe" --register "--log \"$BK_COM_LOGS\\registered.excel_server.log\""

  (cd "$build" && ctest --output-on-failure)
  python3 "$root/tests/com/member_coverage.py" "$root/src/core/platform" "$tmp/logs"
}

tmp=
cleanup() {
  if [ -n "$tmp" ]; then
    WINEPREFIX=$tmp/prefix wineserver -k 2>/dev/null || true
    rm -rf "$tmp"
  fi
  tmp=
}
trap cleanup EXIT

attempt() {
  cleanup
  tmp=$(mktemp -d /tmp/bk-wine.XXXXXX)
  # timeout bounds everything Wine starts for the run.
  timeout --kill-after=10 "$limit" bash -c \
    "$(declare -f winpath run_once); build='$build' root='$root'; set -euo pipefail; run_once '$tmp'"
}

start=$SECONDS
if ! attempt; then
  echo "Wine step failed; once more on a fresh prefix." >&2
  attempt
fi
echo "Wine step: $((SECONDS - start)) s"
