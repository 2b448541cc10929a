#!/usr/bin/env bash
# Builds everything and runs every test: the Windows tests under Wine on a
# virtual display, and the OS-free core natively with sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64
cmake --preset host >/dev/null
cmake --build --preset host

source scripts/wine-env.sh "$root/build/win64"
trap wine_env_stop EXIT
wine_env_start
scratch_disks_mount "$root/build/win64/disks"

ctest --preset host --no-tests=error
ctest --preset win64 --no-tests=error
