#!/usr/bin/env bash
# Runs each fuzz target of the host build for a short while, seeded from the
# tests' own fixtures: the pictures, sounds and zips scripts/make_test_media.sh
# makes, the set files inside those zips, and the command lines the tests
# split. A crash, a failed check or a leak ends the run with an error, and the
# input that did it is kept as BUILD_DIR/fuzz/TARGET-crash-... .
# Usage: scripts/fuzz.sh BUILD_DIR [SECONDS_EACH]  (BUILD_DIR: build/host, built and tested)
set -euo pipefail
build=$(realpath "$1")
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
media=$build/test-media
work=$build/fuzz
if [ ! -d "$media/packs" ]; then
  bash "$root/scripts/make_test_media.sh" "$media" >/dev/null
fi

rm -rf "$work"
mkdir -p "$work"
seeds() { mkdir -p "$work/$1-seeds" "$work/$1-corpus" && echo "$work/$1-seeds"; }
# The made files of the given extensions, into a target's seeds.
copy_media() {
  local target=$1 ext
  shift
  for ext in "$@"; do
    find "$media" -maxdepth 1 -type f -name "*.$ext" -exec cp -t "$(seeds "$target")" {} +
  done
}
copy_media fuzz_exif jpg png gif
copy_media fuzz_media_sniff mp3 m4a wma flac ogg wav mid
# Recorded takes: the byte that picks the rate (44.1 kHz), then a pause, a
# tone and a pause as 16-bit samples, quiet to loud.
for level in 0.001 0.05 0.9; do
  { printf '\002'; head -c 8820 /dev/zero
    sox -n -r 44100 -c 1 -b 16 -e signed -t raw - synth 0.5 sine 1000 vol "$level"
    head -c 4410 /dev/zero; } >"$(seeds fuzz_voice_take)/take-$level"
done
cp "$media"/packs/*.zip "$(seeds fuzz_zip_reader)"
python3 - "$media/packs" "$(seeds fuzz_set_file)" "$root/tests/core/command_line_test.cpp" \
  "$(seeds fuzz_command_line)" <<'EOF'
import glob, os, re, sys, zipfile
packs, set_files, command_test, command_lines = sys.argv[1:]
# The set files the packs hold, the damaged packs' too where they can be read.
for number, pack in enumerate(sorted(glob.glob(os.path.join(packs, '*.zip')))):
    try:
        with zipfile.ZipFile(pack) as z:
            for n, name in enumerate(z.namelist()):
                if name.lower().endswith('.nam'):
                    with open(os.path.join(set_files, f'{number}-{n}.nam'), 'wb') as out:
                        out.write(z.read(name))
    except Exception:
        pass
# Every wide string the command-line tests split, as UTF-16 as the target reads it.
source = open(command_test, encoding='utf-8').read()
for n, text in enumerate(re.findall(r'L"((?:[^"\\]|\\.)*)"', source)):
    text = re.sub(r'\\(.)', r'\1', text)
    with open(os.path.join(command_lines, f'{n}.txt'), 'wb') as out:
        out.write(text.encode('utf-16-le', 'surrogatepass'))
EOF

for target in fuzz_command_line fuzz_exif fuzz_media_sniff fuzz_set_file fuzz_voice_take \
  fuzz_zip_reader; do
  count=$(find "$work/$target-seeds" -type f | wc -l)
  [ "$count" -gt 0 ] || { echo "fuzz: no seeds for $target" >&2; exit 1; }
  echo "== $target: $seconds s from $count seeds"
  # Inputs are cut to 64 KiB: the photos' and sounds' starts are what the
  # targets read, and long inputs make fewer runs.
  if ! "$build/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$work/$target-" -print_final_stats=1 \
    "$work/$target-corpus" "$work/$target-seeds" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    echo "== $target FAILED; the input is in $work/$target-crash-* (or -leak-, -timeout-)"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done ' "$work/$target.log" | tail -n 2
done
