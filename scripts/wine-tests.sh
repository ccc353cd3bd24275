#!/usr/bin/env bash
# The Windows side: cross-builds the tool (blattkopf.exe), the test automation servers and the
# tests with MinGW-w64, registers the servers in a throw-away Wine prefix and runs under Wine
# the logic's and the COM tests, then checks that those called every member of the two
# automation interfaces through COM. Last, on a virtual display, our own driver works
# blattkopf.exe as a user would, once at 96 and once at 144 dots per inch.
# Bounded in time. Only Wine's own start-up (prefix, servers' registration) is tried once more
# on a fresh prefix; a failing test fails the step.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BK_MINGW_BUILD:-$root/build/mingw}
limit=${BK_WINE_TIMEOUT:-600}

packages=(mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 fonts-wine xvfb)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBK_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
exe=$build/bin/blattkopf.exe
echo "blattkopf.exe: $(stat -c %s "$exe") bytes"

# The release archive of this very program: its three files at the top, as they are.
echo "The release archive:"
BK_RELEASE_EXE=$exe BK_RELEASE_DIR=$build/dist ./scripts/release-windows.sh
/usr/bin/python3 - "$build/dist/blattkopf-windows-x64.zip" "$exe" "$root/data/Blattkopf.xls" \
  "$root/src/win/LIESMICH.txt" <<'PY'
import sys, zipfile
archive, exe, workbook, readme = sys.argv[1:]
with zipfile.ZipFile(archive) as z:
    names = [i.filename for i in z.infolist()]
    if names != ["blattkopf.exe", "Blattkopf.xls", "LIESMICH.txt"]:
        sys.exit(f"{archive} holds {names}")
    if z.testzip() is not None:
        sys.exit(f"{archive}: {z.testzip()} is damaged")
    for name, path in (("blattkopf.exe", exe), ("Blattkopf.xls", workbook)):
        with open(path, "rb") as f:
            if z.read(name) != f.read():
                sys.exit(f"{archive}: {name} is not {path}")
    text = z.read("LIESMICH.txt")
    with open(readme, encoding="utf-8") as f:
        wanted = ("\ufeff" + f.read().replace("\n", "\r\n")).encode("utf-8")
    if text != wanted:
        sys.exit(f"{archive}: LIESMICH.txt is not {readme} with CR LF and a byte order mark")
PY

# Wine's view of a path on this machine.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

wine_env() {
  export WINEPREFIX=$1/prefix HOME=$1 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# A fresh prefix in $1 with the two test servers registered.
prepare() {
  local tmp=$1
  wine_env "$tmp"
  mkdir -p "$tmp/logs" "$tmp/driver-logs"
  local logs
  logs=$(winpath "$tmp/logs")
  # The prefix is ready only once its first wineserver is gone; from then on one server
  # stays up for all programs and is ended by the exit trap.
  wineboot --init >/dev/null 2>&1
  wineserver -w
  wineserver -p
  # Windows shows MS Sans Serif through a substitute of the same metrics; Wine has none, and
  # its own is wider than the windows were laid out for. The Linux front end takes this one.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Sans Serif' /t REG_SZ \
    /d 'DejaVu Sans Condensed' /f >/dev/null
  local servers=$build/tests/com
  wine "$servers/sw_server.exe" --register \
    "--session \"$(winpath "$root/data/demo-session.json")\" --log \"$logs\\registered.sw_server.log\""
  wine "$servers/excel_server.exe" --register "--log \"$logs\\registered.excel_server.log\""
}

# The tests on the prepared prefix in $1.
run_tests() {
  local tmp=$1
  wine_env "$tmp"
  export BK_COM_LOGS
  BK_COM_LOGS=$(winpath "$tmp/logs")
  (cd "$build" && ctest --output-on-failure -E '^win_driver$')
  python3 "$root/tests/com/member_coverage.py" "$root/src/core/platform" "$tmp/logs"
  # The check itself: with the calls of one path left out (as when its member is misspelt
  # and the server refuses it) it must fail.
  if python3 "$root/tests/com/member_coverage.py" "$root/src/core/platform" "$tmp/logs" \
    --without sheet::Application::WorkbooksOpen >/dev/null; then
    echo "member_coverage.py passes without the table-editing path's calls" >&2
    return 1
  fi
  cat "$tmp/logs/calls-per-command.txt"

  # The program's windows need a display: a virtual one, gone with the step.
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$tmp/display" \
    >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  # The number is written once the server listens; the bound only ends a start that never comes.
  local deadline=$((SECONDS + 180))
  until grep -q '^[0-9]' "$tmp/display" 2>/dev/null; do
    if ! kill -0 $xvfb 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      cat "$tmp/xvfb.log"
      echo "Xvfb told no display." >&2
      return 1
    fi
    sleep 0.1
  done
  export DISPLAY=:$(head -1 "$tmp/display")
  # The driver's servers log apart, so that they do not count for the COM tests' coverage.
  BK_COM_LOGS=$(winpath "$tmp/driver-logs")
  for dpi in 96 144; do
    echo "The program under Wine at $dpi dpi:"
    # The screen scale as Windows keeps it for the user; Wine reads it when its server starts.
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    wineserver -k
    wineserver -w
    wineserver -p
    local status=0
    BK_EXPECT_DPI=$dpi wine "$build/tests/win/win_driver.exe" >"$tmp/driver-$dpi.log" 2>&1 ||
      status=$?
    if [ "$status" -ne 0 ]; then
      cat "$tmp/driver-$dpi.log"
      echo "The driver failed at $dpi dpi (status $status)." >&2
      return 1
    fi
    grep -E '^\[ +(figure|PASSED) +\]' "$tmp/driver-$dpi.log"
  done

  # The workbook check without a window, through the Excel server, its report on standard
  # output: the sample sound, the fixture with one fault of each kind, a damaged file.
  echo "The workbook check under Wine:"
  check() {  # expected status, workbook (empty: the one beside the program), a text it shows
    local status=0
    wine "$build/bin/blattkopf.exe" --mappe-pruefen ${2:+"$(winpath "$2")"} \
      >"$tmp/check.out" 2>"$tmp/check.err" || status=$?
    if [ "$status" -ne "$1" ] || ! grep -qF "$3" "$tmp/check.out" "$tmp/check.err"; then
      cat "$tmp/check.out" "$tmp/check.err"
      echo "blattkopf.exe --mappe-pruefen ${2:-}: status $status, expected $1 with »$3«" >&2
      return 1
    fi
    echo "  ${2:-(beside the program)}: status $status, »$3«"
  }
  check 0 "" "Keine Befunde"
  check 1 "$root/tests/data/xls/one_fault_of_each_kind.xls" "Zusammen 31 Befunde"
  check 2 "$root/tests/data/xls/truncated.xls" "ist beschädigt"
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

# timeout bounds everything Wine starts for the call.
bounded() {
  local seconds=$1 step=$2
  timeout --kill-after=10 "$seconds" bash -c \
    "$(declare -f winpath wine_env prepare run_tests); build='$build' root='$root'; set -euo pipefail; $step '$tmp'"
}

start=$SECONDS
tmp=$(mktemp -d /tmp/bk-wine.XXXXXX)
if ! bounded 300 prepare; then
  echo "Wine did not start up; once more on a fresh prefix." >&2
  cleanup
  tmp=$(mktemp -d /tmp/bk-wine.XXXXXX)
  bounded 300 prepare
fi
bounded "$limit" run_tests
echo "Wine step: $((SECONDS - start)) s"
