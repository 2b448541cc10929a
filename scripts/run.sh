#!/usr/bin/env bash
# Builds efxtune and starts it under Wine. With no display it runs on a
# virtual one, saves a screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target efxtune

# The start folder holds teacher.ini and the five applied files.
workdir="$root/build/run"
mkdir -p "$workdir"
virtual=
[ -z "${DISPLAY:-}" ] && virtual=1
source scripts/wine-env.sh "$root/build/win64"
trap wine_env_stop EXIT
wine_env_start

cd "$workdir"
if [ -z "$virtual" ]; then
  /usr/lib/wine/wine64 "$root/build/win64/efxtune.exe"
  exit 0
fi
/usr/lib/wine/wine64 "$root/build/win64/efxtune.exe" &
app=$!
for _ in $(seq 1 50); do
  xdotool search --name 'Ver 1.20' >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 1
shot="$root/build/efxtune-screenshot.png"
import -window root "$shot"
echo "No display: efxtune ran on a virtual one. Screenshot: $shot"
kill "$app" 2>/dev/null || true
