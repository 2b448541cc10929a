#!/usr/bin/env bash
# The preview of a two-hour MP3 (a 3-minute one joined 40 times end to end):
# seconds until it plays and the longest time the window went without
# answering, made ready on its own thread against made on the window's; and
# one 3-minute MP3 written as a wave by the audio compression manager and by
# Media Foundation: time and samples against the encoder's own length.
# Needs sox and lame. Usage: bench/preview_bench.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
# Benchmarks are built only when asked for, not with the tests.
cmake --build "$build" --target mp3_paths_bench preview_bench >/dev/null
work="$build/preview-bench"
rm -rf "$work"
mkdir -p "$work"
windows() { echo "Z:${1//\//\\}"; }

sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 180 pinknoise vol 0.3
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
rm "$work/song.wav"
for i in $(seq 1 40); do cat "$work/song.mp3"; done >"$work/long.mp3"
echo "3 minutes: $(stat -c %s "$work/song.mp3") bytes, 7938000 samples by the encoder;" \
  "two hours: $(stat -c %s "$work/long.mp3") bytes"

source scripts/wine-env.sh "$build"
efx_wine_loader=$(wine_loader_for "$build/preview_bench.exe")
trap wine_env_stop EXIT
wine_env_start
"$efx_wine_loader" "$build/mp3_paths_bench.exe" "$(windows "$work/song.mp3")" "$(windows "$work")" 5
"$efx_wine_loader" "$build/preview_bench.exe" "$(windows "$work/long.mp3")"
rm -rf "$work"
