#!/usr/bin/env bash
# Applying a set whose five rows hold a 12-megapixel portrait photo (a JPEG
# stored on its side with Exif Orientation 6), a 3-minute MP3, a small PNG, a
# 3-minute m4a (AAC, as Voice Recorder saves) and a small bitmap, against
# applying the same rows ready as the bitmaps and wave files that the first
# apply writes, and against the ready rows with a PNG that declares 25000 x
# 25000 pixels in the photo's place, and against the ready rows with the
# largest phone photo (200 MP, the tests' limit.jpg) there (apply runs on the window's thread: its
# time is the time until the window answers again), run after run in turn,
# each in its own process: time and peak memory, medians; then each of the
# teacher's rows applied alone, seconds by row, medians. Every timed run's
# written files are checked against those of the first apply (the ready rows
# of the huge case too, whose photo row must be refused): a run whose work
# was not done fails the benchmark. The sources are the same from run to run
# of the script; with EFX_BENCH_OUTPUT=DIR the files the teacher's rows give
# are kept in DIR, to compare builds. Needs ImageMagick, sox, lame, ffmpeg,
# python3 and GNU time.
# Usage: bench/convert_bench.sh BUILD_DIR [RUNS]   (BUILD_DIR: a win64 or win32 build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
# Benchmarks are built only when asked for, not with the tests.
cmake --build "$build" --target convert_bench >/dev/null
runs=${2:-7}
work="$build/convert-bench"
rm -rf "$work"
mkdir -p "$work/teacher" "$work/ready" "$work/huge" "$work/largest" "$work/start"
windows() { echo "Z:${1//\//\\}"; }

# As a phone stores a portrait photo: 4000 x 3000, Orientation 6 in an Exif
# APP1 segment right after the start.
convert -seed 1 -size 4000x3000 plasma:fractal -quality 90 JPG:"$work/photo.jpg"
{
  head -c 2 "$work/photo.jpg"
  printf '\xFF\xE1\x00\x22Exif\x00\x00MM\x00\x2A\x00\x00\x00\x08\x00\x01'
  printf '\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$work/photo.jpg"
} >"$work/teacher/0.src"
rm "$work/photo.jpg"
python3 - "$work/huge/0.src" <<'PNG'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
side = 25000
row = bytes(1 + side)  # filter byte, then a black row of 8-bit grey
z = zlib.compressobj(9)
idat = b''.join(z.compress(row * 1000) for _ in range(side // 1000)) + z.flush()
header = struct.pack('>IIBBBBB', side, side, 8, 0, 0, 0, 0)
with open(sys.argv[1], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', idat) + chunk(b'IEND', b''))
PNG
sox -R -n -r 44100 -c 2 -b 16 "$work/song.wav" synth 180 pinknoise vol 0.3
lame --quiet -b 128 "$work/song.wav" "$work/teacher/1.src"
convert -size 320x240 gradient:red-none PNG32:"$work/teacher/2.src"
ffmpeg -nostdin -loglevel error -i "$work/song.wav" -c:a aac -b:a 128k -f mp4 "$work/teacher/3.src"
convert -size 320x240 gradient:blue-white BMP3:"$work/teacher/4.src"
rm "$work/song.wav"

[ -f "$build/test-media/limit.jpg" ] || bash scripts/make_test_media.sh "$build/test-media" >/dev/null
cp "$build/test-media/limit.jpg" "$work/largest/0.src"

source scripts/wine-env.sh "$build"
efx_wine_loader=$(wine_loader_for "$build/convert_bench.exe")
trap wine_env_stop EXIT
wine_env_start

# Seconds, peak working set and peak private bytes as the program sees them,
# processor seconds,
# whether every row was applied, and the Linux process's largest resident
# size (Wine's own share included).
names=(maru1.bmp maru1.wav batu1.bmp batu1.wav mascot.bmp)
apply() {
  rm -f "$work/start"/*
  local out
  out=$(/usr/bin/time -f '%M' -o "$work/rss" "$efx_wine_loader" "$build/convert_bench.exe" \
    "$(windows "$1")" "$(windows "$work/start")" ${2:-} | tr -d '\r\n') || true
  echo "$out $(tail -1 "$work/rss" | awk '{ printf "%.1f", $1 / 1024 }')"
}

fail() {
  echo "convert_bench: $*" >&2
  exit 1
}

# Byte for byte; or, for a wave file, the same header and length and samples
# that differ by less than 1 % of full scale (RMS): the media framework's
# decoding under Wine differs from run to run in an m4a's first seconds.
same_file() {
  cmp -s "$1" "$2" && return 0
  cmp -s -n 44 "$1" "$2" && [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] &&
    [ "$(head -c 4 "$1")" = RIFF ] || return 1
  sox -m -v 1 "$1" -v -1 "$2" -n stat 2>&1 |
    awk '/RMS +amplitude/ { exit !($3 < 0.01) }'
}

# The rows a case must have written: what the first apply wrote, but for the
# refused photo of the huge case.
check_written() {
  local case=$1 result=$2 n expected=applied
  [ "$case" = huge ] && expected=not-applied
  [ "$(echo "$result" | awk '{ print $(NF - 1) }')" = "$expected" ] ||
    fail "$case: $result (expected $expected)"
  for n in 0 1 2 3 4; do
    if [ "$case" = huge ] && [ $n = 0 ]; then
      [ ! -e "$work/start/${names[$n]}" ] || fail "$case: ${names[$n]} written from the huge PNG"
    elif [ "$case" = largest ] && [ $n = 0 ]; then
      [ "$(head -c 2 "$work/start/${names[$n]}")" = BM ] ||
        fail "$case: no bitmap from the largest photo"
    else
      same_file "$work/start/${names[$n]}" "$work/ready/$n.src" ||
        fail "$case: ${names[$n]} differs from the first apply's"
    fi
  done
}

# The ready rows are what applying the teacher's rows writes.
first=$(apply "$work/teacher")
[[ "$first" == *" applied "* ]] || fail "teacher: $first"
for n in 0 1 2 3 4; do cp "$work/start/${names[$n]}" "$work/ready/$n.src"; done
if [ -n "${EFX_BENCH_OUTPUT:-}" ]; then
  mkdir -p "$EFX_BENCH_OUTPUT"
  for n in 0 1 2 3 4; do cp "$work/ready/$n.src" "$EFX_BENCH_OUTPUT/${names[$n]}"; done
fi
for n in 1 2 3 4; do cp "$work/ready/$n.src" "$work/huge/"; cp "$work/ready/$n.src" "$work/largest/"; done
echo "sources: $(ls -l "$work/teacher" | awk 'NR > 1 { printf "%s %s  ", $9, $5 }')"
echo "ready:   $(ls -l "$work/ready" | awk 'NR > 1 { printf "%s %s  ", $9, $5 }')"
echo "huge:    $(ls -l "$work/huge" | awk 'NR > 1 { printf "%s %s  ", $9, $5 }')"
echo "largest: $(ls -l "$work/largest" | awk 'NR > 1 { printf "%s %s  ", $9, $5 }')"
echo "maru1.bmp from the photo: $(od -An -tu4 -j18 -N8 "$work/ready/0.src" | awk '{ print $1 "x" $2 }')"

for run in $(seq 1 "$runs"); do
  for case in teacher ready huge largest; do
    sync
    result=$(apply "$work/$case")
    check_written "$case" "$result"
    echo "$case $result"
  done
done | tee "$work/results"
[ "${PIPESTATUS[0]}" = 0 ] || exit 1
for run in $(seq 1 "$runs"); do
  sync
  result=$(apply "$work/teacher" rows)
  check_written teacher "$result"
  echo "rows $result"
done | tee "$work/rows"
[ "${PIPESTATUS[0]}" = 0 ] || exit 1
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for case in teacher ready huge largest; do
  for column in 2 3 4 5 7; do
    values[$column]=$(awk -v c="$case" -v k=$column '$1 == c { print $k }' "$work/results" | median)
  done
  echo "$case: median of $runs: ${values[2]} s, peak working set ${values[3]} MiB," \
    "peak private ${values[4]} MiB, processor ${values[5]} s, largest resident size ${values[7]} MiB"
done
kinds=("12-MP JPEG, Orientation 6" "3-min MP3" "small PNG" "3-min m4a" "small BMP")
for row in 0 1 2 3 4; do
  seconds=$(awk -v k=$((row + 2)) '{ print $k }' "$work/rows" | median)
  echo "row $row alone (${names[$row]} from the ${kinds[$row]}): median of $runs: $seconds s"
done
rm -rf "$work"
