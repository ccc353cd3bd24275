#!/usr/bin/env bash
# Builds the tool, starts it on a virtual X display with the demo session and takes a picture
# of each of its three windows into docs/screenshots/, then one of the tool beside the
# simulated SolidWorks' window after a write, and one of the compare window before it.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build/default}
out=$repo/docs/screenshots

cmake -S "$repo" -B "$build" >/dev/null
cmake --build "$build" --target blattkopf -j2
mkdir -p "$out"

export PROGRAM="$build/bin/blattkopf" OUT="$out"
xvfb-run -a -s "-screen 0 1700x900x24 -dpi 96" bash -c '
  set -euo pipefail
  LC_ALL=de_DE.UTF-8 "$PROGRAM" & pid=$!
  trap "kill $pid 2>/dev/null" EXIT

  # The visible window of that caption, once it is mapped.
  window() { timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
  # A picture once two in a row agree, so that the window has finished painting.
  shoot() {
    local id=$1 file=$2 previous=""
    for _ in $(seq 1 50); do
      import -window "$id" "$file"
      current=$(md5sum < "$file")
      [ "$current" = "$previous" ] && return 0
      previous=$current
    done
  }
  click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

  main=$(window "Dateieigenschaften eintragen")
  shoot "$main" "$OUT/frmBkInfo.png"

  click "$main" 703 524              # "Passungen"
  fits=$(window "Passungen")
  shoot "$fits" "$OUT/frmBkPassung.png"
  click "$fits" 376 396              # "Zurück"

  main=$(window "Dateieigenschaften eintragen")
  click "$main" 703 490              # "Änderungen"
  revisions=$(window "Änderungen")
  shoot "$revisions" "$OUT/frmBkAenderungen.png"
  click "$revisions" 271 266         # "Zurück"

  # A changed remark written into the drawing and its model; OK on the closing notice.
  main=$(window "Dateieigenschaften eintragen")
  click "$main" 316 405              # "Bemerkung"
  xdotool key End
  xdotool type ", Lagersitze geschliffen"
  # Before the write, the compare window shows the typed remark against both documents.
  click "$main" 533 214              # "Vergleichen"
  compare=$(window "Vergleichen")
  shoot "$compare" "$OUT/frmBkVergleich.png"
  click "$compare" 807 560           # "Zurück"
  main=$(window "Dateieigenschaften eintragen")
  click "$main" 703 175              # "Werte in Zeichnung und referenziertes SWX Dokument ..."
  window "Information" >/dev/null
  # OK, until the notice is gone: a key may come before the box has the focus.
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name "^Information\$" >/dev/null || break
    xdotool key Return
    sleep 0.1
  done
  shoot root "$OUT/simulator-after-write.png"
'
ls -l "$out"
