#!/usr/bin/env bash
# Packs of about 100 MB of photos and recordings: packing against a plain copy
# of the same files and against one read and one write of them, in the same
# runs; the longest the window goes without answering while it saves the pack
# and while it opens it at start, start-up with a recorded pack against a set
# file, the bytes /apply N reads from the pack (as its FileSource counts them),
# the peak working set. Usage: bench/pack_bench.sh BUILD_DIR [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
# Benchmarks are built only when asked for, not with the tests.
cmake --build "$build" --target pack_bench >/dev/null
runs=${2:-3}
work="$build/pack-bench"
rm -rf "$work"
mkdir -p "$work"
windows() { echo "Z:${1//\//\\}"; }

source scripts/wine-env.sh "$build"
efx_wine_loader=$(wine_loader_for "$build/pack_bench.exe")
trap 'wine_env_stop; rm -rf "$work"' EXIT
wine_env_start
"$efx_wine_loader" "$build/pack_bench.exe" "$(windows "$work")" "$runs"
