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
told=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 -dpi 96 3>"$told" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$told"' EXIT
for _ in $(seq 1 100); do
  [ -s "$told" ] && break
  kill -0 $server 2>/dev/null || { echo "Xvfb did not start"; exit 1; }
  sleep 0.1
done
[ -s "$told" ] || { echo "Xvfb told no display"; exit 1; }
export DISPLAY=":$(head -1 "$told")"
unset XAUTHORITY

export PROGRAM="$program"
bash -c '
  set -u
  "$PROGRAM" & pid=$!
  trap "kill $pid 2>/dev/null" EXIT
  for _ in $(seq 1 300); do
    line=$(xwininfo -root -tree | grep "\"Dateieigenschaften eintragen\"" || true)
    if [ -n "$line" ]; then
      echo "$line"
      case "$line" in
        *799x552*) exit 0 ;;
        *) echo "main window has the wrong size"; exit 1 ;;
      esac
    fi
    kill -0 $pid 2>/dev/null || { echo "program ended before its window showed"; exit 1; }
    sleep 0.1
  done
  echo "main window did not appear; windows up:"
  xwininfo -root -tree | grep "\"" || true
  exit 1
'
