#!/usr/bin/env bash
# Start-up time of efxtune against a one-window program under Wine (medians),
# for the x86_64 build under the 64-bit Wine and the i686 build under the
# 32-bit one, and the size and imported DLLs of both executables.
# Usage: bench/win/run_startup_bench.sh [runs] [other-efxtune.exe ...]
#   (EFX_BUILD_DIR as for the tests); each other x86_64 build, e.g. of an
#   earlier commit, is timed in the same runs as other1_efxtune.exe, other2_....
#   With EFX_BENCH_BLOCKED_RECORD=1 each start finds teacher.ini naming a set
#   file on a disk whose look-up of it waits (scripts/wine-env.sh), as a
#   server out of reach does.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${EFX_BUILD_DIR:-$PWD/build}")
runs=${1:-11}
others=("${@:2}")

for preset in win64 win32; do
  cmake --preset $preset -B "$build/$preset" >/dev/null
  cmake --build "$build/$preset" --target efxtune minimal_window startup_bench keep_desktop \
    >/dev/null
done

for preset in win64 win32; do
  exe="$build/$preset/efxtune.exe"
  objdump=x86_64-w64-mingw32-objdump
  [ $preset = win32 ] && objdump=i686-w64-mingw32-objdump
  echo "$preset efxtune.exe: $(stat -c %s "$exe") bytes; imports:" \
    $($objdump -p "$exe" | awk '/DLL Name/ {print $3}')
done

for preset in win64 win32; do
  loader=/usr/lib/wine/wine64
  [ $preset = win32 ] && loader=/usr/lib/wine/wine
  if ! "$loader" --version >/dev/null 2>&1; then
    echo "== $preset: not run, this kernel cannot execute $loader"
    continue
  fi
  names=()
  if [ $preset = win64 ]; then
    for i in "${!others[@]}"; do
      names+=("other$((i + 1))_efxtune.exe")
      cp "${others[$i]}" "$build/win64/${names[$i]}"
    done
  fi
  (
    source scripts/wine-env.sh "$build/$preset" "$loader"
    trap wine_env_stop EXIT
    wine_env_start
    # As for the tests: Wine's desktop is up before either program starts.
    wine_desktop_keep "$build/$preset/keep_desktop.exe"
    if [ -n "${EFX_BENCH_BLOCKED_RECORD:-}" ]; then
      blocking_disk_mount "$build/$preset/disks"
      export EFX_BENCH_RECORD="$EFX_BLOCKING_DISK\\share\\bench.nam"
    fi
    echo "== $preset under $efx_wine_loader"
    "$efx_wine_loader" "$build/$preset/startup_bench.exe" "$runs" "${names[@]}" 2>/dev/null
  )
done
