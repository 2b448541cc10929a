/*
 * Builds small media files byte by byte in strings: headers first, then the data they announce.
 * The sizes in the headers must agree with the data added after them, so the two change together.
 * PutLE serves wave and bitmap, PutBE serves MIDI, whose numbers are big-endian.
 */
#include "controls/media_fixtures.h"

namespace efx::test {
namespace {

void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutBE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string WaveBytes(int milliseconds) {
  constexpr std::uint32_t kRate = 8000;
  std::uint32_t samples = kRate * milliseconds / 1000;
  std::string wave = "RIFF";
  // The size counts what follows these 8 bytes: 4 for WAVE, 24 for the format chunk, 8 for the
  // data header, and the samples. 500 ms give 4000 samples and 4036.
  PutLE(wave, 36 + samples, 4);
  wave += "WAVEfmt ";
  PutLE(wave, 16, 4);
  PutLE(wave, 1, 2);  // PCM
  PutLE(wave, 1, 2);  // mono
  PutLE(wave, kRate, 4);
  PutLE(wave, kRate, 4);  // bytes per second
  PutLE(wave, 1, 2);      // block alignment
  PutLE(wave, 8, 2);      // bits per sample
  wave += "data";
  PutLE(wave, samples, 4);
  wave.append(samples, static_cast<char>(0x80));
  return wave;
}

std::string MidiBytes() {
  // 0x60 is 96 ticks, one beat. The list keeps the zero bytes, at which a C string would end.
  const std::string events = {0x00, char(0x90), 0x3C, 0x40,   // note on
                              0x60, char(0x80), 0x3C, 0x40,   // note off a beat later
                              0x00, char(0xFF), 0x2F, 0x00};  // end of track
  std::string midi = "MThd";
  PutBE(midi, 6, 4);
  PutBE(midi, 0, 2);   // format 0
  PutBE(midi, 1, 2);   // one track
  PutBE(midi, 96, 2);  // ticks per beat
  midi += "MTrk";
  PutBE(midi, static_cast<std::uint32_t>(events.size()), 4);
  return midi + events;
}

std::string BitmapBytes(int width, int height) {
  // Rows are padded to a multiple of 4: a width of 3 gives 9 bytes, stored as 12.
  std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
  std::uint32_t pixelBytes = rowBytes * height;
  std::string bitmap = "BM";
  PutLE(bitmap, 54 + pixelBytes, 4);
  PutLE(bitmap, 0, 4);
  PutLE(bitmap, 54, 4);
  PutLE(bitmap, 40, 4);
  PutLE(bitmap, width, 4);
  PutLE(bitmap, height, 4);
  PutLE(bitmap, 1, 2);   // planes
  PutLE(bitmap, 24, 2);  // bits per pixel
  for (int i = 0; i < 6; ++i) PutLE(bitmap, 0, 4);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += {char(x * 40), char(y * 40), char(0xC0)};
    row.resize(rowBytes, '\0');
    bitmap += row;
  }
  return bitmap;
}

}  // namespace efx::test
