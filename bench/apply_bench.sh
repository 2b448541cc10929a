#!/usr/bin/env bash
# Applying a set of five 64 MiB files against cp of the same five files on the
# same file system, run after run, with medians. Two cases: into an empty
# folder, and over the five files of the run before (apply deletes them, so cp
# gets an rm of its old copies). Caches are flushed before each measurement.
# Usage: bench/apply_bench.sh BUILD_DIR [RUNS]   (BUILD_DIR: a win64 or win32 build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
runs=${2:-9}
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
apply() {
  "$efx_wine_loader" "$build/apply_bench.exe" "$(windows "$work/sources")" "$(windows "$1")" |
    tr -d '\r'
  cmp -s "$work/sources/4.bin" "$1/mascot.bmp" || { echo "copy differs" >&2; exit 1; }
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A times
for run in $(seq 1 "$runs"); do
  rm -rf "$work/cp" "$work/start"
  mkdir -p "$work/cp" "$work/start"
  for case in empty replace; do
    sync
    times[cp_$case]+="$(seconds copy_with_cp "$work/cp") "
    sync
    times[apply_$case]+="$(apply "$work/start") "
  done
done
for case in empty replace; do
  apply=$(printf '%s\n' ${times[apply_$case]} | median)
  copy=$(printf '%s\n' ${times[cp_$case]} | median)
  echo "$case: apply ${times[apply_$case]}"
  echo "$case: cp    ${times[cp_$case]}"
  echo "$case: median of $runs: apply $apply s, cp $copy s, ratio $(echo "$apply / $copy" | bc -l | cut -c1-5)"
done
rm -rf "$work"
