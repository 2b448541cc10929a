#!/usr/bin/env bash
# From 使う in the recording window to the row showing the file, for a 2 s
# and a 10 s take, with the peak working set (bench/win/record_bench.cpp),
# while the run's own sound server plays a steady tone.
# Usage: bench/record_bench.sh BUILD_DIR [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
# Benchmarks are built only when asked for, not with the tests.
cmake --build "$build" --target record_bench keep_desktop >/dev/null
source scripts/wine-env.sh "$build"
efx_wine_loader=$(wine_loader_for "$build/record_bench.exe")
trap wine_env_stop EXIT
wine_env_start
wine_desktop_keep "$build/keep_desktop.exe"
pactl load-module module-sine sink="$EFX_PULSE_SINK" frequency=440 >/dev/null
rm -rf "$build/record-bench"
mkdir -p "$build/record-bench"
(cd "$build/record-bench" && "$efx_wine_loader" "$build/record_bench.exe" "${2:-5}")
ls -l "$build/record-bench/"*/ 2>/dev/null | tail -3 || true
rm -rf "$build/record-bench"
