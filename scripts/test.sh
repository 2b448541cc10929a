#!/usr/bin/env bash
# Builds everything and runs every test: the Windows suite twice, for the
# x86_64 build under the 64-bit Wine and for the i686 build (the release most
# users run) under the 32-bit Wine, each on its own virtual display and
# prefix; and the OS-free core natively with sanitizers.
# EFX_BUILD_DIR (default build/) lets several work trees' builds stand apart;
# extra arguments go to both Windows ctest runs (e.g. -R SetFile).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${EFX_BUILD_DIR:-$root/build}")

# Where the run's time goes: seconds since its start, at the end of each part.
stamp() { echo "== at ${SECONDS} s: $*"; }

bash scripts/setup.sh
stamp "packages ready"
# A preset configured and built, through the command given after it (nice).
build_preset() {
  local preset=$1
  shift
  "$@" cmake --preset "$preset" -B "$build/$preset" >/dev/null &&
    "$@" cmake --build "$build/$preset"
}

# One architecture's suite, in a subshell so that its trap stops exactly the
# Wine, display and mounts it started.
windows_suite() {
  local dir=$1 loader=$2
  shift 2
  (
    source scripts/wine-env.sh "$dir" "$loader"
    trap wine_env_stop EXIT
    wine_env_start
    wine_desktop_keep "$dir/keep_desktop.exe"
    scratch_disks_mount "$dir/disks"
    echo "== Windows tests, $(basename "$dir"), under $loader"
    # Now and then a Wine process dies before the test starts (no output at
    # all, 0.02 s); such a test gets one more go. A test that fails twice
    # fails; one that passed only on its second go is named below, so that a
    # test failing now and then for a reason of its own is seen and mended.
    local status=0
    ctest --test-dir "$dir" --output-on-failure --no-tests=error --repeat until-pass:2 "$@" ||
      status=$?
    report_second_goes "$dir/Testing/Temporary/LastTest.log"
    exit $status
  )
}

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

# The x86_64 suite starts as soon as its build is done and is shown as it
# goes. Its tests spend most of their time waiting for windows and other
# processes, so the rest of the work runs beside it at the lowest priority:
# the i686 build first, so that where the kernel runs 32-bit programs the
# i686 suite starts as early as it can; then, beside that suite, the host
# build, its tests and the fuzz targets. That side's output is kept whole in
# a file and shown when the x86_64 suite has ended.
build_preset win64
stamp "x86_64 build done"
side_log="$build/side.log"
# Returns at the first failure: it also runs where errexit does not hold.
host_work() {
  build_preset host nice -n 19 || return
  stamp "host build done"
  nice -n 19 ctest --test-dir "$build/host" --output-on-failure --no-tests=error || return
  stamp "host tests done"
  # Each fuzz target for a while (EFX_FUZZ_SECONDS, 20 by default; 0 runs
  # none), seeded from the tests' fixtures: a crash found there fails the run.
  if [ "${EFX_FUZZ_SECONDS:-20}" != 0 ]; then
    nice -n 19 bash scripts/fuzz.sh "$build/host" "${EFX_FUZZ_SECONDS:-20}" || return
    stamp "fuzz targets done"
  fi
}
side_work() {
  build_preset win32 nice -n 19
  stamp "i686 build done"
  if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
    host_work
    # Some kernels run no 32-bit programs at all (IA-32 emulation switched
    # off); there the i686 suite is built, which catches what only its
    # compiler sees, but cannot be run.
    echo "== Windows tests, win32: NOT RUN. This kernel cannot execute 32-bit programs"
    echo "   (/usr/lib/wine/wine: $(/usr/lib/wine/wine --version 2>&1 | tail -1 || true))."
    echo "   The i686 build and its tests were compiled; run this script on a kernel with"
    echo "   IA-32 emulation on to run them."
    return
  fi
  local win32_log="$build/win32/suite.log" win32_status=0
  (
    suite_status=0
    windows_suite "$build/win32" /usr/lib/wine/wine "$@" || suite_status=$?
    stamp "i686 suite done"
    exit $suite_status
  ) >"$win32_log" 2>&1 &
  local win32_pid=$!
  local host_status=0
  host_work || host_status=$?
  wait "$win32_pid" || win32_status=$?
  cat "$win32_log"
  [ "$host_status" = 0 ] && [ "$win32_status" = 0 ]
}
(set -e; side_work "$@") >"$side_log" 2>&1 &
side_pid=$!
status=0
windows_suite "$build/win64" /usr/lib/wine/wine64 "$@" || status=1
stamp "x86_64 suite done"
side_status=0
wait "$side_pid" || side_status=$?
echo "== The host build and tests, the fuzz targets and the i686 build and suite:"
cat "$side_log"
stamp "all done"
if [ "$side_status" != 0 ]; then
  echo "== That side failed (exit $side_status)."
  status=1
fi
exit $status
