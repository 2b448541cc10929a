#!/usr/bin/env bash
# Applying a set whose five rows hold a 12-megapixel JPEG, a 3-minute MP3, a
# small PNG, a 3-minute m4a (AAC, as Voice Recorder saves) and a small bitmap,
# against applying the same rows ready as the bitmaps and wave files that the first apply writes, run
# after run in turn, each in its own process: time and peak memory, medians.
# Needs ImageMagick, sox, lame, ffmpeg and GNU time.
# Usage: bench/convert_bench.sh BUILD_DIR [RUNS]   (BUILD_DIR: a win64 or win32 build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
runs=${2:-7}
work="$build/convert-bench"
rm -rf "$work"
mkdir -p "$work/teacher" "$work/ready" "$work/start"
windows() { echo "Z:${1//\//\\}"; }

convert -size 4000x3000 plasma:fractal -quality 90 JPG:"$work/teacher/0.src"
sox -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 180 pinknoise vol 0.3
lame --quiet -b 128 "$work/song.wav" "$work/teacher/1.src"
convert -size 320x240 gradient:red-none PNG32:"$work/teacher/2.src"
ffmpeg -nostdin -loglevel error -i "$work/song.wav" -c:a aac -b:a 128k -f mp4 "$work/teacher/3.src"
convert -size 320x240 gradient:blue-white BMP3:"$work/teacher/4.src"
rm "$work/song.wav"

source scripts/wine-env.sh "$build"
efx_wine_loader=$(wine_loader_for "$build/convert_bench.exe")
trap wine_env_stop EXIT
wine_env_start

# Seconds, peak working set and peak private bytes as the program sees them,
# and the Linux process's largest resident size (Wine's own share included).
apply() {
  rm -f "$work/start"/*
  /usr/bin/time -f '%M' -o "$work/rss" "$efx_wine_loader" "$build/convert_bench.exe" \
    "$(windows "$1")" "$(windows "$work/start")" | tr -d '\r\n'
  echo " $(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss")"
}

# The ready rows are what applying the teacher's rows writes.
apply "$work/teacher" >/dev/null
n=0
for name in maru1.bmp maru1.wav batu1.bmp batu1.wav mascot.bmp; do
  cp "$work/start/$name" "$work/ready/$n.src"
  n=$((n + 1))
done
echo "sources: $(ls -l "$work/teacher" | awk 'NR > 1 { printf "%s %s  ", $9, $5 }')"
echo "ready:   $(ls -l "$work/ready" | awk 'NR > 1 { printf "%s %s  ", $9, $5 }')"

for run in $(seq 1 "$runs"); do
  for case in teacher ready; do
    sync
    echo "$case $(apply "$work/$case")"
  done
done | tee "$work/results"
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for case in teacher ready; do
  for column in 2 3 4 5; do
    values[$column]=$(awk -v c="$case" -v k=$column '$1 == c { print $k }' "$work/results" | median)
  done
  echo "$case: median of $runs: ${values[2]} s, peak working set ${values[3]} MiB," \
    "peak private ${values[4]} MiB, largest resident size ${values[5]} MiB"
done
rm -rf "$work"
