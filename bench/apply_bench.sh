#!/usr/bin/env bash
# Applying a set of five 64 MiB files against cp of the same five files on the
# same file system, run after run, with medians. Two cases: into an empty
# folder, and over the five files of the run before (apply deletes them, so cp
# gets an rm of its old copies). Caches are flushed before each measurement.
# A third case holds maru1.wav open throughout, as the drill playing it does:
# the time apply waits for it. OTHER, an apply_bench.exe of another build (of
# an earlier commit, say), is timed in the same runs.
# Usage: bench/apply_bench.sh BUILD_DIR [RUNS] [OTHER]   (BUILD_DIR: a win64 or win32 build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
# Benchmarks are built only when asked for, not with the tests.
cmake --build "$build" --target apply_bench >/dev/null
runs=${2:-9}
other=${3:-}
work="$build/apply-bench"
rm -rf "$work"
mkdir -p "$work/sources"
for n in 0 1 2 3 4; do
  head -c $((64 << 20)) /dev/urandom >"$work/sources/$n.bin"
done
windows() { echo "Z:${1//\//\\}"; }

source scripts/wine-env.sh "$build"
efx_wine_loader=$(wine_loader_for "$build/apply_bench.exe")
trap wine_env_stop EXIT
wine_env_start

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
copy_with_cp() {
  rm -f "$1"/*.bin
  cp "$work"/sources/*.bin "$1/"
}
apply_with() {
  local exe=$1 start=$2
  shift 2
  "$efx_wine_loader" "$exe" "$(windows "$work/sources")" "$(windows "$start")" "$@" | tr -d '\r'
  cmp -s "$work/sources/4.bin" "$start/mascot.bmp" || { echo "copy differs" >&2; exit 1; }
}
apply() { apply_with "$build/apply_bench.exe" "$@"; }
apply_other() { apply_with "$other" "$@"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A times
for run in $(seq 1 "$runs"); do
  rm -rf "$work/cp" "$work/start" "$work/other"
  mkdir -p "$work/cp" "$work/start" "$work/other"
  for case in empty replace; do
    sync
    times[cp_$case]+="$(seconds copy_with_cp "$work/cp") "
    # The two builds take turns at going first.
    if [ -n "$other" ] && [ $((run % 2)) = 0 ]; then
      sync
      times[other_$case]+="$(apply_other "$work/other") "
    fi
    sync
    times[apply_$case]+="$(apply "$work/start") "
    if [ -n "$other" ] && [ $((run % 2)) = 1 ]; then
      sync
      times[other_$case]+="$(apply_other "$work/other") "
    fi
  done
  sync
  times[apply_held]+="$(apply "$work/start" held) "
done
for case in empty replace; do
  apply=$(printf '%s\n' ${times[apply_$case]} | median)
  copy=$(printf '%s\n' ${times[cp_$case]} | median)
  echo "$case: apply ${times[apply_$case]}"
  echo "$case: cp    ${times[cp_$case]}"
  echo "$case: median of $runs: apply $apply s, cp $copy s, ratio $(echo "$apply / $copy" | bc -l | cut -c1-5)"
  if [ -n "$other" ]; then
    echo "$case: other ${times[other_$case]}"
    echo "$case: median of $runs: other $(printf '%s\n' ${times[other_$case]} | median) s"
  fi
done
echo "held: apply ${times[apply_held]}"
echo "held: median of $runs: apply $(printf '%s\n' ${times[apply_held]} | median) s (maru1.wav held throughout)"
rm -rf "$work"
