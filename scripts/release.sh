#!/usr/bin/env bash
# Builds the 32-bit and 64-bit efxtune.exe and lays out the release folder a
# teacher receives, release/efxtune-1.20/, and the same as one download,
# release/efxtune-1.20.zip.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target efxtune
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target efxtune

out=release/efxtune-1.20
rm -rf "$out"
mkdir -p "$out/32bit" "$out/64bit"
cp build/win32/efxtune.exe "$out/32bit/"
cp build/win64/efxtune.exe "$out/64bit/"
# Notepad on any Windows reads UTF-8 with a byte-order mark and CR LF.
to_windows_text() { printf '\xef\xbb\xbf'; sed 's/$/\r/' "$1"; }
to_windows_text docs/README-ja.txt >"$out/README-ja.txt"
to_windows_text LICENSE >"$out/LICENSE.txt"
echo "Release folder: $PWD/$out"
# Explorer's "Extract all" makes the folder efxtune-1.20 from the zip's name.
zip_file=$PWD/$out.zip
rm -f "$zip_file"
(cd "$out" && zip -qrX "$zip_file" 32bit 64bit README-ja.txt LICENSE.txt)
echo "Release zip: $zip_file"
