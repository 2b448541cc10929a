#!/usr/bin/env bash
# Media Foundation at the end of a process: `efxtune.exe /apply 1 set.nam` of a
# set whose one row is a 5-second m4a, RUNS times, each in a process of its
# own, as a logon script runs it: how many runs did not end with exit code 0
# (Wine can bring a process down as it exits while one of the framework's
# threads is still ending), the codes seen, and the median seconds of a run.
# With OTHER_EXE (another x86_64 efxtune.exe, e.g. of an earlier commit) both
# run in turns in the same runs. Then, in one process,
# bench/win/mf_convert_bench.cpp: seconds per conversion alone and with an
# unrelated thread or thread-pool item started meanwhile.
# Needs sox and ffmpeg. Usage: bench/mf_exit_bench.sh BUILD_DIR [RUNS] [OTHER_EXE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
# Benchmarks are built only when asked for, not with the tests.
cmake --build "$build" --target efxtune mf_convert_bench >/dev/null
runs=${2:-1000}
other=${3:+$(realpath "$3")}
work="$build/mf-exit-bench"
rm -rf "$work"
mkdir -p "$work/start"
windows() { echo "Z:${1//\//\\}"; }

sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 5 sine 440 sine 660 vol 0.5
ffmpeg -nostdin -loglevel error -i "$work/tone.wav" -c:a aac -b:a 128k "$work/voice.m4a"
sox -n -r 44100 -c 2 -b 16 "$work/long.wav" synth 120 pinknoise vol 0.3
ffmpeg -nostdin -loglevel error -i "$work/long.wav" -c:a aac -b:a 128k "$work/long.m4a"
rm "$work/tone.wav" "$work/long.wav"
# Set 1 (lines 7 to 12 of 126): a name and the m4a as the correct-answer sound.
python3 - "$work/set.nam" "$(windows "$work/voice.m4a")" <<'SET'
import sys
lines = [''] * 126
lines[6], lines[8] = 'm4a', sys.argv[2]
open(sys.argv[1], 'wb').write(('\r\n'.join(lines) + '\r\n').encode('ascii'))
SET

source scripts/wine-env.sh "$build"
trap wine_env_stop EXIT
wine_env_start

# One run: "CODE SECONDS"; the wave must be there after a code 0.
run() {
  rm -f "$work/start"/*
  local start end code=0
  start=$(date +%s.%N)
  (cd "$work/start" && /usr/lib/wine/wine64 "$1" /apply 1 "$(windows "$work/set.nam")" \
    >/dev/null 2>&1 </dev/null) || code=$?
  end=$(date +%s.%N)
  if [ "$code" = 0 ] && [ ! -s "$work/start/maru1.wav" ]; then code=wave-missing; fi
  echo "$code $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')"
}

for i in $(seq 1 "$runs"); do
  echo "this $(run "$build/efxtune.exe")"
  [ -n "$other" ] && echo "other $(run "$other")"
done >"$work/results"
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for exe in this other; do
  grep -q "^$exe " "$work/results" || continue
  total=$(grep -c "^$exe " "$work/results")
  failed=$(awk -v e=$exe '$1 == e && $2 != "0"' "$work/results" | wc -l)
  codes=$(awk -v e=$exe '$1 == e && $2 != "0" { print $2 }' "$work/results" | sort | uniq -c |
    tr '\n' ' ')
  seconds=$(awk -v e=$exe '$1 == e { print $3 }' "$work/results" | median)
  echo "$exe: $failed of $total runs did not end with 0 ${codes:+(codes: $codes)}; median $seconds s a run"
done
"$efx_wine_loader" "$build/mf_convert_bench.exe" "$(windows "$work/long.m4a")" "$(windows "$work")" 5
rm -rf "$work"
