#!/usr/bin/env bash
# Applying a set of five 64 MiB files, and saving a full set file, with this
# build and with an older one (BEFORE_DIR, the same benchmarks built from older
# code), taken in turns within the same run; medians and ratios.
# Apply goes into an empty folder and over the five files of the run before.
# Caches are flushed (sync) before each apply; the two builds take turns
# going first.
# Usage: bench/durability_bench.sh BUILD_DIR BEFORE_DIR [RUNS]   (win64 builds)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
# Benchmarks are built only when asked for, not with the tests.
cmake --build "$build" --target apply_bench save_bench >/dev/null
before=$(realpath "$2")
runs=${3:-9}
work="$build/durability-bench"
rm -rf "$work"
mkdir -p "$work/sources"
for n in 0 1 2 3 4; do
  head -c $((64 << 20)) /dev/urandom >"$work/sources/$n.bin"
done
windows() { echo "Z:${1//\//\\}"; }

source scripts/wine-env.sh "$build"
trap wine_env_stop EXIT
wine_env_start

apply() {
  /usr/lib/wine/wine64 "$1/apply_bench.exe" "$(windows "$work/sources")" "$(windows "$2")" |
    tr -d '\r'
  cmp -s "$work/sources/4.bin" "$2/mascot.bmp" || { echo "copy differs" >&2; exit 1; }
}
save() {
  /usr/lib/wine/wine64 "$1/save_bench.exe" "$(windows "$2")" 50 | tr -d '\r'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A times
for run in $(seq 1 "$runs"); do
  sides="before after"
  [ $((run % 2)) -eq 0 ] && sides="after before"  # neither always goes first
  for side in $sides; do
    dir=$before
    [ "$side" = after ] && dir=$build
    rm -rf "$work/start" "$work/save"
    mkdir -p "$work/start" "$work/save"
    sync
    times[apply_empty_$side]+="$(apply "$dir" "$work/start") "
    sync
    times[apply_replace_$side]+="$(apply "$dir" "$work/start") "
    times[save_$side]+="$(save "$dir" "$work/save") "
  done
done
for case in apply_empty apply_replace save; do
  b=$(printf '%s\n' ${times[${case}_before]} | median)
  a=$(printf '%s\n' ${times[${case}_after]} | median)
  echo "$case before: ${times[${case}_before]}"
  echo "$case after:  ${times[${case}_after]}"
  echo "$case: median of $runs: before $b s, after $a s, ratio $(echo "$a / $b" | bc -l | cut -c1-5)"
done
rm -rf "$work"
