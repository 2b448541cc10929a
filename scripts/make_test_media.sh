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
# An MP4 header, then no sound.
{ head -c 64 voice.m4a; printf 'no sound here %.0s' {1..300}; } >damaged.m4a
rm mono.wav stereo.wav tone48.wav
