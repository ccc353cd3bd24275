#!/usr/bin/env bash
# Makes the release archive for the office: dist/blattkopf-windows-x64.zip with blattkopf.exe
# (cross-built with MinGW-w64, static runtime, over COM), the sample workbook Blattkopf.xls and
# LIESMICH.txt, all three at the top of the archive, so that unpacking gives one folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BK_RELEASE_BUILD:-$root/build/mingw-release}
out=${BK_RELEASE_DIR:-$root/dist}

for p in mingw-w64 g++-mingw-w64-x86-64-posix; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq || true
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
      mingw-w64 g++-mingw-w64-x86-64-posix
    break
  fi
done

# BK_RELEASE_EXE packs a program built already (the test command packs the one it tested).
exe=${BK_RELEASE_EXE:-}
if [ -z "$exe" ]; then
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBK_BUILD_GUI=OFF -DBK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target blattkopf -j"$(nproc)"
  exe=$build/bin/blattkopf.exe
fi

mkdir -p "$out"
/usr/bin/python3 - "$exe" "$root/data/Blattkopf.xls" \
  "$root/src/win/LIESMICH.txt" "$out/blattkopf-windows-x64.zip" <<'PY'
import sys, time, zipfile
exe, workbook, readme, archive = sys.argv[1:]
with open(exe, "rb") as f:
    program = f.read()
if program[:2] != b"MZ":
    sys.exit(f"{exe} is no Windows program")
with open(readme, encoding="utf-8") as f:
    # Windows' editors: line ends CR LF, and the byte order mark tells them UTF-8.
    text = "\ufeff" + f.read().replace("\n", "\r\n")
stamp = time.localtime()[:6]
def entry(name):
    info = zipfile.ZipInfo(name, stamp)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    return info
with zipfile.ZipFile(archive + ".part", "w") as z:
    z.writestr(entry("blattkopf.exe"), program)
    with open(workbook, "rb") as f:
        z.writestr(entry("Blattkopf.xls"), f.read())
    z.writestr(entry("LIESMICH.txt"), text.encode("utf-8"))
import os
os.replace(archive + ".part", archive)
with zipfile.ZipFile(archive) as z:
    for i in z.infolist():
        print(f"{i.file_size:>10}  {i.filename}")
print(f"{os.path.getsize(archive):>10}  {archive}")
PY
