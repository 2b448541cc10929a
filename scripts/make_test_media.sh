#!/usr/bin/env bash
# Pictures and sounds as teachers have them, made fresh for the tests:
# ImageMagick draws the pictures, sox makes the tones, lame and ffmpeg encode
# them.
# tests/support/test_media.h describes each file as the tests expect it.
# Usage: scripts/make_test_media.sh FOLDER
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"

# 40x30: red top left, transparent top right, blue below.
convert -size 40x30 xc:none -fill '#FF0000' -draw 'rectangle 0,0 19,14' \
  -fill '#0000FF' -draw 'rectangle 0,15 39,29' PNG32:alpha.png
# 64x48: red left half, blue right half.
convert -size 64x48 xc:'#0000FF' -fill '#FF0000' -draw 'rectangle 0,0 31,47' \
  -quality 95 photo.jpg
# Two frames of 24x16: green, then red.
convert -delay 20 -size 24x16 xc:'#00FF00' xc:'#FF0000' -loop 0 anim.gif

# Photos stored as cameras store them, with an Exif Orientation tag in an APP1
# segment right after the start: turnedN.jpg is 80x40 as stored, red top
# left, green top right, blue bottom left, yellow bottom right; big.jpg is
# larger than the test display (red left half, blue right half) and
# bigturned.jpg is that too, stored 1600x1200 on its side (tag 6).
convert -size 80x40 xc:'#FF0000' -fill '#00FF00' -draw 'rectangle 40,0 79,19' \
  -fill '#0000FF' -draw 'rectangle 0,20 39,39' -fill '#FFFF00' -draw 'rectangle 40,20 79,39' \
  -quality 95 -sampling-factor 1x1 quarters.jpg
convert quarters.jpg -resize 1600x1200! -quality 90 bigquarters.jpg
convert -size 2000x1000 xc:'#0000FF' -fill '#FF0000' -draw 'rectangle 0,0 999,999' \
  -quality 90 big.jpg
# APP1 "Exif": a TIFF header (MM big-endian, II little-endian) and IFD0 with
# the one tag 0x0112, a SHORT.
with_orientation() {
  local value=$1 order=$2 from=$3 to=$4 ifd
  if [ "$order" = MM ]; then
    ifd="MM\x00\x2A\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x0$value\x00\x00"
  else
    ifd="II\x2A\x00\x08\x00\x00\x00\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00\x0$value\x00\x00\x00"
  fi
  { head -c 2 "$from"; printf "\xFF\xE1\x00\x22Exif\x00\x00$ifd\x00\x00\x00\x00"; tail -c +3 "$from"; } >"$to"
}
for value in 1 2 3 4 5 6 7 8; do
  order=MM
  [ $((value % 2)) = 0 ] && order=II
  with_orientation "$value" "$order" quarters.jpg "turned$value.jpg"
done
with_orientation 6 II bigquarters.jpg bigturned.jpg
rm quarters.jpg bigquarters.jpg
# farframe.jpg is turned6.jpg with 8 MB of APP1 segments (extended XMP, as
# phones keep a depth map or the original photo) between its Exif segment
# and its frame header.
{
  head -c 38 turned6.jpg
  python3 -c '
import sys
signature = b"http://ns.adobe.com/xmp/extension/\0"
segment = b"\xff\xe1\xff\xff" + signature + b"x" * (65533 - len(signature))
sys.stdout.buffer.write(segment * 128)'
  tail -c +39 turned6.jpg
} >farframe.jpg
# huge.png declares 25000x25000 in some 80 KB, long.png 70000x2: one bit of
# grey a pixel, all black.
python3 - <<'PNG'
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
def black(name, width, height):
    row = bytes(1 + (width + 7) // 8)  # filter byte, then the row's bits
    z = zlib.compressobj(9)
    idat = b''.join(z.compress(row * 1000) for _ in range(height // 1000)) + z.compress(row * (height % 1000))
    header = struct.pack('>IIBBBBB', width, height, 1, 0, 0, 0, 0)
    with open(name, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', idat + z.flush()) + chunk(b'IEND', b''))
black('huge.png', 25000, 25000)
black('long.png', 70000, 2)
# At the limits of 201,326,592 pixels and a side of 65535, and one past.
black('limit.png', 16384, 12288)
black('pastlimit.png', 16384, 12289)
black('side.png', 65535, 2)
black('pastside.png', 65536, 2)
PNG
# limit.jpg: the largest phone photo, 16320x12240 (200 MP), one mid-grey, as
# cameras store colour (YCbCr, chroma halved both ways). Every block is DC 0
# and at once end-of-block, each one bit in a table of one code, so its 1.2 MB
# of scan are all zero; ImageMagick's policy refuses a picture this size.
python3 - <<'JPEG'
import struct
def segment(marker, body):
    return b'\xff' + bytes([marker]) + struct.pack('>H', len(body) + 2) + body
width, height = 16320, 12240
blocks = (width // 16) * (height // 16) * 6
one_code = bytes([1] + [0] * 15) + b'\x00'
with open('limit.jpg', 'wb') as f:
    f.write(b'\xff\xd8')
    f.write(segment(0xDB, b'\x00' + b'\x01' * 64))
    f.write(segment(0xC0, struct.pack('>BHHB', 8, height, width, 3) + b'\x01\x22\x00\x02\x11\x00\x03\x11\x00'))
    f.write(segment(0xC4, b'\x00' + one_code + b'\x10' + one_code))
    f.write(segment(0xDA, b'\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00'))
    f.write(bytes(blocks * 2 // 8))
    f.write(b'\xff\xd9')
JPEG
# GIFs of one colour whose screen and frames differ: bigscreen.gif shows a
# 24x16 green frame on a screen of 25000x25000; hugeframe.gif has that frame
# on its own screen, then a red one of 16384x12288, at the limit alone and
# past it with the first.
python3 - <<'GIF'
import struct
def lzw(pixels):
    # One colour (index 0 or 1) with codes of 2 bits: the runs grow by one
    # pixel a code, and a clear code starts over before the table is full.
    clear, end, free, run, left, codes = 4, 5, 6, 1, pixels, []
    def emit(code):
        codes.append((code, max(3, (free - 1).bit_length())))
    emit(clear)
    while left:
        take = min(run, left)
        emit(colour if take == 1 else take + 4)
        left -= take
        free += 1
        run += 1
        if free == 4000 and left:
            emit(clear)
            free, run = 6, 1
    emit(end)
    bits = bytearray()
    acc = n = 0
    for code, width in codes:
        acc |= code << n
        n += width
        while n >= 8:
            bits.append(acc & 0xFF)
            acc >>= 8
            n -= 8
    if n:
        bits.append(acc)
    blocks = b''.join(bytes([len(bits[i:i + 255])]) + bits[i:i + 255] for i in range(0, len(bits), 255))
    return b'\x02' + blocks + b'\x00'
def frame(width, height, index):
    global colour
    colour = index
    return b'\x2c' + struct.pack('<HHHHB', 0, 0, width, height, 0) + lzw(width * height)
def gif(name, screen, frames):
    table = b'\x00\xff\x00\xff\x00\x00'  # green, red
    with open(name, 'wb') as f:
        f.write(b'GIF89a' + struct.pack('<HHBBB', *screen, 0x80, 0, 0) + table + b''.join(frames) + b'\x3b')
gif('bigscreen.gif', (25000, 25000), [frame(24, 16, 0)])
gif('hugeframe.gif', (24, 16), [frame(24, 16, 0), frame(16384, 12288, 1)])
GIF

# A PNG signature with no picture behind it.
{ head -c 16 alpha.png; printf 'x%.0s' {1..2000}; } >damaged.png

sox -n -r 22050 -c 1 -b 16 mono.wav synth 1.0 sine 440 vol 0.5
sox -n -r 44100 -c 2 -b 16 stereo.wav synth 2.0 sine 440 sine 660 vol 0.5
# Mono of variable bit rate with an ID3 tag ahead of the sound, stereo of
# constant bit rate without one.
lame --quiet -V 5 --add-id3v2 --tt "seikai" mono.wav mono.mp3
lame --quiet -b 128 stereo.wav stereo.mp3
# The ID3 tag of mono.mp3, then text where the frames should be.
tag_bytes=$(od -An -tu1 -j6 -N4 mono.mp3 | awk '{ print $1 * 2097152 + $2 * 16384 + $3 * 128 + $4 + 10 }')
{ head -c "$tag_bytes" mono.mp3; printf 'no sound here %.0s' {1..300}; } >damaged.mp3
# MP3s as they come: a stray byte ahead of the first frame, two files joined
# end to end (copy /b), frames with a CRC (the encoder's tag sits where it
# sits without one).
{ printf '\0'; cat stereo.mp3; } >stray.mp3
cat stereo.mp3 stereo.mp3 >joined.mp3
lame --quiet -p -b 128 stereo.wav crc.mp3
# What Windows' recorders and players save: AAC in MP4 (Voice Recorder's
# .m4a), WMA, FLAC; each at a rate and channels of its own.
ffmpeg() { command ffmpeg -nostdin -loglevel error -y "$@"; }
ffmpeg -i stereo.wav -c:a aac -b:a 128k voice.m4a
ffmpeg -i mono.wav -c:a wmav2 -b:a 64k rip.wma
sox -n -r 48000 -c 2 -b 16 tone48.wav synth 1.5 sine 440 sine 660 vol 0.5
ffmpeg -i tone48.wav -c:a flac tone.flac
# Ogg Vorbis goes to the framework too (Windows' own has no Ogg reader).
ffmpeg -i mono.wav -c:a libvorbis -q:a 3 chant.ogg
# Each container's header, then no sound: damaged.m4a is stopped before the
# framework, the others reach it.
for sound in voice.m4a rip.wma tone.flac chant.ogg; do
  { head -c 64 "$sound"; printf 'no sound here %.0s' {1..300}; } >"damaged.${sound#*.}"
done
rm mono.wav stereo.wav tone48.wav

# Zips as Explorer and others make them, hostile ones among them.
python3 "$(dirname "$(readlink -f "$0")")/make_test_packs.py" packs
# The same pack at the top, where the disk out of reach serves it.
cp packs/explorer.zip explorer.zip
# A set file it serves, its reads held as a stalled share holds them.
printf 'served set\r\nphoto.jpg\r\n' >teacher.nam
