#!/usr/bin/env bash
# Starts the real program on a virtual X display with the demo session beside it and waits
# until its main window is up at its size; skips (77) where there is no demo session.
set -euo pipefail

program=${1:?program path}
session="$(dirname "$program")/demo-session.json"
[ -f "$session" ] || { echo "no demo session at $session"; exit 77; }
command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 77; }

# The server picks a free display itself and tells its number, so runs side by side never
# meet on one display (a search for a free number before the start can); -noreset: a client
# that connects while the server resets after the last one left finds no server.
# Bounds far above what a loaded machine needs: they only end a wait that would never end.
patience=180
told=$(mktemp)
runtime=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 -dpi 96 3>"$told" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$told" "$runtime"' EXIT
# The number is written once the server listens.
deadline=$((SECONDS + patience))
until [ -s "$told" ]; do
  kill -0 $server 2>/dev/null || { echo "Xvfb did not start"; exit 1; }
  [ $SECONDS -lt $deadline ] || { echo "Xvfb told no display in ${patience}s"; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(head -1 "$told")"
unset XAUTHORITY
export XDG_RUNTIME_DIR="$runtime"

export PROGRAM="$program" PATIENCE="$patience"
bash -c '
  set -u
  "$PROGRAM" & pid=$!
  trap "kill $pid 2>/dev/null" EXIT
  deadline=$((SECONDS + PATIENCE))
  title="Dateieigenschaften eintragen"
  # Its size once it is on the screen: the X server knows the window before it is mapped.
  until xwininfo -name "$title" 2>/dev/null | grep -q "Map State: IsViewable"; do
    kill -0 $pid 2>/dev/null || { echo "program ended before its window showed"; exit 1; }
    if [ $SECONDS -ge $deadline ]; then
      echo "main window did not appear in ${PATIENCE}s; windows up:"
      xwininfo -root -tree | grep "\"" || true
      exit 1
    fi
    sleep 0.1
  done
  line=$(xwininfo -root -tree | grep "\"$title\"")
  echo "$line"
  case "$line" in
    *799x552*) exit 0 ;;
    *) echo "main window has the wrong size"; exit 1 ;;
  esac
'
