#!/usr/bin/env bash
# Pictures of the Windows program's four windows as Wine draws them, into docs/screenshots/
# beside the Linux ones: blattkopf.exe on the demo drawing, over the two test automation
# servers, on a virtual display. Wine draws the frames itself here (no window manager), so the
# pictures show the title bars without a close box, as on Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BK_MINGW_BUILD:-$root/build/mingw}
out=$root/docs/screenshots

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBK_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target blattkopf sw_server excel_server -j"$(nproc)"

winpath() { printf 'Z:%s' "${1//\//\\}"; }
tmp=$(mktemp -d /tmp/bk-shots.XXXXXX)
xvfb=
cleanup() {
  WINEPREFIX=$tmp/prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
export WINEPREFIX=$tmp/prefix HOME=$tmp WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The display first: Wine's desktop process, started with the prefix, must see it.
Xvfb -displayfd 3 -screen 0 1400x800x24 -nolisten tcp -noreset 3>"$tmp/display" \
  >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do
  grep -q '^[0-9]' "$tmp/display" 2>/dev/null && break
  sleep 0.1
done
export DISPLAY=:$(head -1 "$tmp/display")
wineboot --init >/dev/null 2>&1
wineserver -w
wineserver -p
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
# Windows shows MS Sans Serif through a substitute of the same metrics; Wine has none, and
# its own is wider than the windows were laid out for. The Linux front end takes this one.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Sans Serif' /t REG_SZ \
  /d 'DejaVu Sans Condensed' /f >/dev/null
servers=$build/tests/com
logs=$(winpath "$tmp")
wine "$servers/sw_server.exe" --register \
  "--session \"$(winpath "$root/data/demo-session.json")\" --log \"$logs\\sw_server.log\""
wine "$servers/excel_server.exe" --register "--log \"$logs\\excel_server.log\""

wine "$build/bin/blattkopf.exe" &
program=$!

# The visible window of that caption, once it is mapped.
window() { timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
# A picture once two in a row agree, so that the window has finished painting.
shoot() {
  local id=$1 file=$2 previous=""
  sleep 0.5
  for _ in $(seq 1 50); do
    import -window "$id" "$file"
    current=$(md5sum <"$file")
    [ "$current" = "$previous" ] && return 0
    previous=$current
    sleep 0.2
  done
}
# A click at a point of the window's client area (pixels of its description at 96 dpi): the
# frame Wine draws lies around the client area of width $2 and height $3.
click() {
  local id=$1 width=$2 height=$3 x=$4 y=$5
  eval "$(xdotool getwindowgeometry --shell "$id")"
  local border=$(((WIDTH - width) / 2))
  local top=$((HEIGHT - height - border))
  xdotool mousemove $((X + border + x)) $((Y + top + y)) click 1
}

main=$(window "Dateieigenschaften eintragen")
shoot "$main" "$out/windows-frmBkInfo.png"

click "$main" 799 552 703 524 # "Passungen"
fits=$(window "Passungen")
shoot "$fits" "$out/windows-frmBkPassung.png"
click "$fits" 455 415 376 396 # "Zurück"

main=$(window "Dateieigenschaften eintragen")
click "$main" 799 552 703 490 # "Änderungen"
revisions=$(window "Änderungen")
shoot "$revisions" "$out/windows-frmBkAenderungen.png"
click "$revisions" 344 294 271 266 # "Zurück"

main=$(window "Dateieigenschaften eintragen")
click "$main" 799 552 533 214 # "Vergleichen"
compare=$(window "Vergleichen")
shoot "$compare" "$out/windows-frmBkVergleich.png"
click "$compare" 880 580 767 560 # "Zurück"
main=$(window "Dateieigenschaften eintragen")
click "$main" 799 552 703 396 # "Beenden"
wait "$program"
echo "Screenshots in $out"
