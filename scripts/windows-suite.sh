#!/usr/bin/env bash
# One architecture's Windows suite: its prefix, wineserver, virtual display
# and scratch disks, stopped again by its trap, and ctest over its build.
# Usage: bash scripts/windows-suite.sh BUILD_DIR LOADER [CTEST_ARG...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "$1") loader=$2
shift 2

# Every test of the run's log that failed and then passed on its second go.
report_second_goes() {
  [ -f "$1" ] || return 0
  local names
  names=$(awk '
    / Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); name = $0 }
    /^Test Failed\./ { failed[name] = 1 }
    /^Test Passed\./ && failed[name] { print "   " name }
  ' "$1")
  if [ -n "$names" ]; then
    echo "== These tests failed, then passed on their second go; find out why:"
    echo "$names"
  fi
}

# A prefix made where 32-bit programs could not run has an empty syswow64,
# and every 32-bit program then fails in it: made again.
if [ "$loader" = /usr/lib/wine/wine ] && [ -d "$dir/wineprefix/drive_c/windows/system32" ] &&
  [ ! -f "$dir/wineprefix/drive_c/windows/syswow64/kernel32.dll" ]; then
  rm -rf "$dir/wineprefix"
fi

source scripts/wine-env.sh "$dir" "$loader"
trap wine_env_stop EXIT
wine_env_start
wine_desktop_keep "$dir/keep_desktop.exe"
scratch_disks_mount "$dir/disks"
echo "== Windows tests, $(basename "$dir"), under $loader${EFX_IN_I686_NAMESPACE:+ (emulated by qemu-i386)}"
# Now and then a Wine process dies before the test starts (no output at
# all, 0.02 s); such a test gets one more go. A test that fails twice
# fails; one that passed only on its second go is named below, so that a
# test failing now and then for a reason of its own is seen and mended.
status=0
ctest --test-dir "$dir" --output-on-failure --no-tests=error --repeat until-pass:2 "$@" ||
  status=$?
report_second_goes "$dir/Testing/Temporary/LastTest.log"
exit $status
