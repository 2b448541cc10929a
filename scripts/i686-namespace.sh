#!/usr/bin/env bash
# Runs a command where i686 programs run under qemu-i386: in a user namespace
# of its own (unshare -Ur -m), whose binfmt_misc (one per user namespace since
# Linux 6.7) sends the i386 ELF magic to qemu. Nothing outside it changes.
# Usage: bash scripts/i686-namespace.sh COMMAND [ARG...]
set -euo pipefail
if [ -z "${EFX_IN_I686_NAMESPACE:-}" ]; then
  export EFX_IN_I686_NAMESPACE=1
  exec unshare -Ur -m --propagation private bash "$0" "$@"
fi
qemu=$(command -v qemu-i386)
mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
# F: qemu opened now, so it is found whatever the programs' mounts.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf ':efx-i386:M::%s:%s:%s:F\n' "$magic" "$mask" "$qemu" >/proc/sys/fs/binfmt_misc/register
exec "$@"
