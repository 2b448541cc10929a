#!/usr/bin/env bash
# Start-up time of efxtune against a one-window program under Wine (medians),
# and the size and imported DLLs of the win64 and win32 executables.
# Usage: bench/win/run_startup_bench.sh [runs] [other-efxtune.exe ...]
#   (EFX_BUILD_DIR as for the tests); each other build, e.g. of an earlier
#   commit, is timed in the same runs as other1_efxtune.exe, other2_....
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath -m "${EFX_BUILD_DIR:-$PWD/build}")
runs=${1:-11}
others=("${@:2}")

for preset in win64 win32; do
  cmake --preset $preset -B "$build/$preset" >/dev/null
  cmake --build "$build/$preset" --target efxtune minimal_window startup_bench >/dev/null
done

for preset in win64 win32; do
  exe="$build/$preset/efxtune.exe"
  objdump=x86_64-w64-mingw32-objdump
  [ $preset = win32 ] && objdump=i686-w64-mingw32-objdump
  echo "$preset efxtune.exe: $(stat -c %s "$exe") bytes; imports:" \
    $($objdump -p "$exe" | awk '/DLL Name/ {print $3}')
done

source scripts/wine-env.sh "$build/win64"
trap wine_env_stop EXIT
wine_env_start
cmake --build "$build/win64" --target keep_desktop >/dev/null
# As for the tests: Wine's desktop is up before either program starts.
wine_desktop_keep "$build/win64/keep_desktop.exe"
names=()
for i in "${!others[@]}"; do
  names+=("other$((i + 1))_efxtune.exe")
  cp "${others[$i]}" "$build/win64/${names[$i]}"
done
/usr/lib/wine/wine64 "$build/win64/startup_bench.exe" "$runs" "${names[@]}" 2>/dev/null
