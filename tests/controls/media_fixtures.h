#pragma once
// Small valid media files, made by the tests instead of kept in the tree.
#include <cstdint>
#include <string>

namespace efx::test {

// 8-bit mono PCM at 8000 Hz, silent.
std::string WaveBytes(int milliseconds);
// One track with one note.
std::string MidiBytes();
// 24 bits per pixel, bottom-up rows.
std::string BitmapBytes(int width, int height);

}  // namespace efx::test
