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

# Installing wine32:i386 upgrades locales and drops a generated locale, so
# this check comes after every package step.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
