#pragma once
// Real media files for the session, each with content of its own so that a
// copy can be told from the file it was not copied from.
#include <windows.h>
#include <mmreg.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace efx::test {

template <typename T>
void Append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// 16-bit mono PCM at 11025 Hz: a sine tone.
inline std::string ToneWave(double hertz, int milliseconds) {
  constexpr DWORD kRate = 11025;
  const DWORD samples = kRate * milliseconds / 1000;
  const DWORD dataBytes = samples * sizeof(std::int16_t);
  PCMWAVEFORMAT format{{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2}, 16};
  std::string wave = "RIFF";
  Append(wave, static_cast<DWORD>(4 + 8 + sizeof format + 8 + dataBytes));
  wave += "WAVEfmt ";
  Append(wave, DWORD{sizeof format});
  Append(wave, format);
  wave += "data";
  Append(wave, dataBytes);
  for (DWORD i = 0; i < samples; ++i) {
    Append(wave, static_cast<std::int16_t>(8000 * std::sin(6.2831853 * hertz * i / kRate)));
  }
  return wave;
}

// A bottom-up 24-bit picture of one colour.
inline std::string PlainBitmap(int width, int height, COLORREF colour) {
  const DWORD stride = (width * 3 + 3) & ~3u;
  const DWORD headers = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  BITMAPFILEHEADER file{0x4D42, headers + stride * height, 0, 0, headers};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  std::string row(stride, '\0');
  for (int x = 0; x < width; ++x) {
    const char pixel[3] = {static_cast<char>(GetBValue(colour)),
                           static_cast<char>(GetGValue(colour)),
                           static_cast<char>(GetRValue(colour))};
    std::memcpy(&row[x * 3], pixel, 3);
  }
  std::string bitmap;
  Append(bitmap, file);
  Append(bitmap, info);
  for (int y = 0; y < height; ++y) bitmap += row;
  return bitmap;
}

}  // namespace efx::test
