#!/usr/bin/env bash
# Seconds from OK on the quit question to the end of efxtune.exe while the
# preview of a sound on a share waits in its read, against a quit with no
# sound (bench/win/quit_bench.cpp). Needs root for the disks, as the tests.
# Usage: bench/quit_bench.sh BUILD_DIR [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
# Benchmarks are built only when asked for, not with the tests.
cmake --build "$build" --target quit_bench efxtune keep_desktop >/dev/null
source scripts/wine-env.sh "$build"
efx_wine_loader=$(wine_loader_for "$build/quit_bench.exe")
trap wine_env_stop EXIT
wine_env_start
wine_desktop_keep "$build/keep_desktop.exe"
scratch_disks_mount "$build/disks"
rm -rf "$build/quit-bench"
"$efx_wine_loader" "$build/quit_bench.exe" "${2:-10}"
rm -rf "$build/quit-bench"
