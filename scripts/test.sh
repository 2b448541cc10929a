#!/usr/bin/env bash
# Builds everything and runs every test: the Windows tests under Wine on a
# virtual display, and the OS-free core natively with sanitizers.
# EFX_BUILD_DIR (default build/) lets several work trees' builds stand apart;
# extra arguments go to the Windows ctest run (e.g. -R SetFile).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${EFX_BUILD_DIR:-$root/build}")

bash scripts/setup.sh
cmake --preset win64 -B "$build/win64" >/dev/null
cmake --build "$build/win64"
cmake --preset host -B "$build/host" >/dev/null
cmake --build "$build/host"

source scripts/wine-env.sh "$build/win64"
trap wine_env_stop EXIT
wine_env_start
wine_desktop_keep "$build/win64/keep_desktop.exe"
scratch_disks_mount "$build/win64/disks"

ctest --test-dir "$build/host" --output-on-failure --no-tests=error
ctest --test-dir "$build/win64" --output-on-failure --no-tests=error "$@"
