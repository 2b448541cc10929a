#!/usr/bin/env bash
# Installs everything the build, the tests and the program need on Debian.
# Idempotent: quick when all is already there.
set -euo pipefail

packages=(
  cmake ninja-build make ccache
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64
  googletest
  wine64 wine32:i386
  xvfb xauth x11-utils xdotool imagemagick
  locales fonts-ipafont-gothic fonts-ipafont-mincho fonts-wine
  clang libclang-rt-14-dev
  sox lame ffmpeg
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav
  gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386 gstreamer1.0-plugins-ugly:i386
  gstreamer1.0-libav:i386
  fuse3 libfuse3-dev gcc pkg-config
  zip unzip libarchive-tools
  zlib1g-dev libz-mingw-w64-dev
  python3
  pulseaudio pulseaudio-utils libpulse0:i386
)

# The 32-bit Wine runs the i686 build, the release most users run.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Where the kernel refuses 32-bit programs, the i686 suite runs under
# qemu-i386 (scripts/i686-namespace.sh). Only qemu 10 starts the 32-bit Wine:
# bookworm-backports', whose suite is added beside the machine's own Debian
# entry. qemu-user alone: its recommends register qemu machine-wide.
backports_add() {
  local own=/etc/apt/sources.list.d/debian.sources
  local ours=/etc/apt/sources.list.d/efxtune-backports.sources
  [ -f "$ours" ] || [ -f "${ours%.sources}.list" ] && return 0
  if [ -f "$own" ]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /Suites:[^\n]*bookworm([ \n]|$)/ && !done {
        sub(/Suites:[^\n]*/, "Suites: bookworm-backports"); print; done = 1 }' "$own" >"$ours"
  else
    grep -E '^deb .* bookworm( |$)' /etc/apt/sources.list | head -1 |
      sed -E 's/ bookworm( |$)/ bookworm-backports\1/' >"${ours%.sources}.list"
    rm -f "$ours"
    ours="${ours%.sources}.list"
  fi
  [ -s "$ours" ] || { rm -f "$ours"; return 1; }
  apt-get update -qq
}
# EFX_I686_EMULATED=1 asks for the emulated run where the kernel would not need it.
if { [ -n "${EFX_I686_EMULATED:-}" ] || ! /usr/lib/wine/wine --version >/dev/null 2>&1; } &&
  ! dpkg-query -W -f='${Version}' qemu-user 2>/dev/null | grep -q '^1:1[0-9]'; then
  export DEBIAN_FRONTEND=noninteractive
  backports_add
  apt-get install -y -qq --no-install-recommends -t bookworm-backports qemu-user
fi

# The Japanese locale gives Wine code page 932. Every later configuring of
# locales or libc (installing wine32:i386 upgrades both; so may any other
# package step after this one, by this script or not) regenerates exactly
# the locales /etc/locale.gen lists and drops any other: listed there, it
# stays. Checked after every package step all the same.
if ! grep -q '^ja_JP\.UTF-8 UTF-8' /etc/locale.gen; then
  echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
fi
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
