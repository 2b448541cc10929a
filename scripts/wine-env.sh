# Sourced by the scripts: a private Wine prefix, one wineserver and a virtual
# display, all stopped by wine_env_stop (call it from a trap).
# Usage: source scripts/wine-env.sh BUILD_DIR [LOADER]
# LOADER runs the build's own programs: /usr/lib/wine/wine64 (the default) for
# the x86_64 build, /usr/lib/wine/wine for the i686 one. Both share one
# 64-bit prefix layout, which runs 32-bit programs as Windows does.
efx_build_dir=$1
efx_wine_loader=${2:-/usr/lib/wine/wine64}

# The loader that runs a given Windows executable: the 32-bit one for i686.
wine_loader_for() {
  if x86_64-w64-mingw32-objdump -f "$1" | grep -q 'pei-i386'; then
    echo /usr/lib/wine/wine
  else
    echo /usr/lib/wine/wine64
  fi
}
export WINEPREFIX="$efx_build_dir/wineprefix"
export WINEDEBUG=-all
# scripts/setup.sh lists the Japanese locale where later package steps keep
# it; one that ran since on a machine set up before that dropped it.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
# A silent sound card (ALSA's null device), so that sounds really play. The
# whole ALSA configuration is ours: the system's loads PulseAudio's hook,
# whose plugin the 32-bit Wine does not have ("Unknown PCM default").
mkdir -p "$efx_build_dir/alsa"
printf 'pcm.!default {\n  type null\n}\n' >"$efx_build_dir/alsa/alsa.conf"
export ALSA_CONFIG_PATH="$efx_build_dir/alsa/alsa.conf"
efx_xvfb_pid=
efx_pulse_dir=
efx_mounts=()
efx_blocking_fs_pid=

wine_env_start() {
  sound_server_start
  if [ -z "${DISPLAY:-}" ] || [ -n "${EFX_OWN_DISPLAY:-}" ]; then
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
    efx_xvfb_pid=$!
    read -r display_number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$display_number"
  fi
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wineserver -p
  # Wine's own services start with the first program; started here they do
  # not inherit, and hold open, the output pipe of a test.
  # A new prefix is created here too (about 10 s).
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 </dev/null || true
  # Debian's Wine 8.0 looks for fonts-wine's fonts in "<data dir>\../fonts",
  # which does not exist, and without Marlett it draws the title bar's
  # buttons and the scroll arrows as letters ("0 1 r"). The prefix's own
  # Fonts folder is always searched.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$fonts/marlett.ttf" ] || cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  network_drive_define
  unmanaged_windows_define
}

# No window manager runs on the virtual display, yet Wine, taking its windows
# for managed ones, waits 2 s for one each time a window is hidden (a dialog
# closed, a box answered). Drawing the frames itself, Wine waits for nothing.
unmanaged_windows_define() {
  local key='HKCU\Software\Wine\X11 Driver'
  /usr/lib/wine/wine64 reg query "$key" /v Managed 2>/dev/null </dev/null | grep -q 'REG_SZ *N' &&
    return 0
  /usr/lib/wine/wine64 reg add "$key" /v Managed /d N /f >/dev/null 2>&1 </dev/null
}

# Drive N: is a network drive, as a share is on Windows: blocking_disk_mount
# points it at the disk out of reach. Wine reads a drive's type when its
# services start, so a new type restarts them (once per prefix).
network_drive_define() {
  mkdir -p "$efx_build_dir/disks/blocking" 2>/dev/null || true
  ln -sfn "$efx_build_dir/disks/blocking" "$WINEPREFIX/dosdevices/n:"
  local key='HKLM\Software\Wine\Drives'
  /usr/lib/wine/wine64 reg query "$key" /v n: 2>/dev/null </dev/null | grep -q network && return 0
  /usr/lib/wine/wine64 reg add "$key" /v n: /d network /f >/dev/null 2>&1 </dev/null
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -p
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 </dev/null || true
}

# Holds Wine's desktop process for the whole run (see tests/tools/keep_desktop.cpp);
# wine_env_stop ends it with the wineserver.
wine_desktop_keep() {
  "$efx_wine_loader" "$1" >/dev/null 2>&1 </dev/null &
  local i
  for i in $(seq 1 100); do
    wine_desktop_running && return 0
    sleep 0.1
  done
}

# This prefix's desktop: the other architecture's suite may run beside this one.
wine_desktop_running() {
  local pid
  for pid in $(pgrep -f 'explorer.exe /desktop'); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}

# Disks that fail for real: a tiny one that fills up and a read-only one.
# Tests find them through EFX_SMALL_DISK and EFX_READONLY_DISK (Windows paths).
scratch_disks_mount() {
  local base=$1
  mkdir -p "$base/small" "$base/readonly"
  mountpoint -q "$base/small" || mount -t tmpfs -o size=64k tmpfs "$base/small"
  mountpoint -q "$base/readonly" || mount -t tmpfs -o size=64k tmpfs "$base/readonly"
  efx_mounts+=("$base/small" "$base/readonly")
  printf 'existing\r\n' >"$base/readonly/existing.nam"
  mount -o remount,ro "$base/readonly"
  export EFX_SMALL_DISK="Z:${base//\//\\}\\small"
  export EFX_READONLY_DISK="Z:${base//\//\\}\\readonly"
  big_disk_mount "$base"
  blocking_disk_mount "$base"
}

# A school laptop's disk, nearly full: 64 GB with 4 GB free, a sparse image in
# the build tree that costs about 0.5 GB of real space. Tests find it through
# EFX_BIG_DISK; where no loop device can be had it is missing, and the tests
# that need it say so.
big_disk_mount() {
  local base=$1 free
  mkdir -p "$base/big"
  if ! mountpoint -q "$base/big"; then
    if [ ! -f "$base/big.img" ]; then
      truncate -s 64G "$base/big.img"
      mkfs.ext4 -q -F -m 0 "$base/big.img"
    fi
    mount -o loop "$base/big.img" "$base/big" || return 0
  fi
  efx_mounts+=("$base/big")
  # 4 GB free, whatever an earlier run left there.
  find "$base/big" -mindepth 1 -maxdepth 1 ! -name lost+found -exec rm -rf {} +
  free=$(df -B1 --output=avail "$base/big" | tail -1)
  fallocate -l $((free - 4000000000)) "$base/big/filler"
  export EFX_BIG_DISK="Z:${base//\//\\}\\big"
}

# A disk out of reach, as a server share is: tests/fuse/blocking_fs.c, built
# natively here, whose look-up of one name, or read of one of the test media
# files it serves, waits until the test lets it go. Tests find it through
# EFX_BLOCKING_DISK.
blocking_disk_mount() {
  local base=$1 source
  source="$(dirname "${BASH_SOURCE[0]}")/../tests/fuse/blocking_fs.c"
  # A run that was killed may have left its mount, its file system gone.
  umount -l "$base/blocking" 2>/dev/null || true
  mkdir -p "$base/blocking"
  if [ ! -x "$base/blocking_fs" ] || [ "$source" -nt "$base/blocking_fs" ]; then
    cc -O2 -Wall -o "$base/blocking_fs" "$source" $(pkg-config --cflags --libs fuse3)
  fi
  "$base/blocking_fs" "$base/blocking" "$efx_build_dir/test-media" >"$base/blocking_fs.log" 2>&1 \
    </dev/null &
  efx_blocking_fs_pid=$!
  efx_mounts+=("$base/blocking")
  local i
  for i in $(seq 1 50); do
    mountpoint -q "$base/blocking" && break
    sleep 0.1
  done
  ln -sfn "$base/blocking" "$WINEPREFIX/dosdevices/n:"
  export EFX_BLOCKING_DISK="N:"
}

# Ending the file system fails every look-up still waiting in it.
blocking_disk_stop() {
  [ -n "$efx_blocking_fs_pid" ] || return 0
  kill "$efx_blocking_fs_pid" 2>/dev/null || true
  local i
  for i in $(seq 1 30); do
    kill -0 "$efx_blocking_fs_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$efx_blocking_fs_pid" 2>/dev/null || true
  wait "$efx_blocking_fs_pid" 2>/dev/null || true
  efx_blocking_fs_pid=
}

# A sound server of the run's own, as a PC's: PulseAudio with one silent sink,
# 44.1 kHz stereo, whose monitor is the default source, so that what a test
# plays (a tone module, paplay) is what a program records. Started before any
# Wine program: Wine takes PulseAudio when it answers, else the null ALSA
# device above, which has nothing to record from. A socket's path must be
# short: the server's files are in /tmp. Tests reach it through PULSE_SERVER
# and EFX_PULSE_SINK.
sound_server_start() {
  [ -n "$efx_pulse_dir" ] && return 0
  command -v pulseaudio >/dev/null || return 0
  efx_pulse_dir=$(mktemp -d /tmp/efx-pulse.XXXXXX)
  mkdir -p "$efx_pulse_dir/home" "$efx_pulse_dir/state"
  export EFX_PULSE_SINK=efx
  # norewinds: without it the first milliseconds of a recording were lost.
  cat >"$efx_pulse_dir/server.pa" <<EOF
load-module module-null-sink sink_name=$EFX_PULSE_SINK rate=44100 channels=2 norewinds=1
load-module module-native-protocol-unix auth-anonymous=1 socket=$efx_pulse_dir/native
set-default-sink $EFX_PULSE_SINK
set-default-source $EFX_PULSE_SINK.monitor
EOF
  export PULSE_SERVER="unix:$efx_pulse_dir/native"
  export PULSE_RUNTIME_PATH="$efx_pulse_dir" PULSE_STATE_PATH="$efx_pulse_dir/state"
  # No real-time scheduling: asked for, it calls a system bus (none in the
  # i686 namespace) again and again.
  HOME="$efx_pulse_dir/home" pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --realtime=no --high-priority=no \
    -F "$efx_pulse_dir/server.pa" >"$efx_pulse_dir/server.log" 2>&1 </dev/null &
  local i
  for i in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "== The sound server did not start: $(tail -3 "$efx_pulse_dir/server.log")" >&2
}

sound_server_stop() {
  [ -n "$efx_pulse_dir" ] || return 0
  pactl exit 2>/dev/null || true
  local i
  for i in $(seq 1 50); do
    [ -S "$efx_pulse_dir/native" ] || break
    sleep 0.05
  done
  rm -rf "$efx_pulse_dir"
  efx_pulse_dir=
}

wine_env_stop() {
  blocking_disk_stop
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "$efx_xvfb_pid" ] && kill "$efx_xvfb_pid" 2>/dev/null || true
  sound_server_stop
  local m
  for m in "${efx_mounts[@]}"; do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done
}
