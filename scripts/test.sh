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

# One architecture's suite (scripts/windows-suite.sh).
windows_suite() {
  bash scripts/windows-suite.sh "$@"
}

# How the i686 programs run here: "native" where the kernel runs 32-bit
# programs, "emulated" under qemu-i386 in a namespace of ours where it does
# not (or EFX_I686_EMULATED=1 asks for it), "none" where neither can.
i686_mode() {
  if [ -z "${EFX_I686_EMULATED:-}" ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo native
  elif command -v qemu-i386 >/dev/null &&
    bash scripts/i686-namespace.sh /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo emulated
  else
    echo none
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
  local mode
  mode=$(i686_mode)
  if [ "$mode" = none ]; then
    host_work
    echo "== Windows tests, win32: NOT RUN. This kernel cannot execute 32-bit programs and"
    echo "   qemu-i386 could not run them in a user namespace (/usr/lib/wine/wine:"
    echo "   $(/usr/lib/wine/wine --version 2>&1 | tail -1 || true))."
    return 1
  fi
  local win32_log="$build/win32/suite.log" win32_status=0
  local runner=()
  if [ "$mode" = emulated ]; then
    runner=(bash scripts/i686-namespace.sh)
    # No loop disk can be mounted inside a user namespace: the nearly full
    # disk is mounted out here, and the suite there finds it mounted.
    (source scripts/wine-env.sh "$build/win32" && big_disk_mount "$build/win32/disks")
  fi
  (
    echo "== i686 programs run $mode here"
    suite_status=0
    "${runner[@]}" bash scripts/windows-suite.sh "$build/win32" /usr/lib/wine/wine "$@" ||
      suite_status=$?
    stamp "i686 suite done"
    exit $suite_status
  ) >"$win32_log" 2>&1 &
  local win32_pid=$!
  local host_status=0
  host_work || host_status=$?
  wait "$win32_pid" || win32_status=$?
  [ "$mode" = emulated ] && { umount "$build/win32/disks/big" 2>/dev/null || true; }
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
