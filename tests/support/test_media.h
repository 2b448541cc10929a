#pragma once
// The pictures and sounds scripts/make_test_media.sh makes for each run, and
// what a bitmap or wave file written from them holds, read back byte by byte.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/scratch_folder.h"

namespace efx::test {

inline std::string TestMedia(const std::string& name) {
  return InBuildDir("test-media") + "\\" + name;
}

struct Rgb {
  int red, green, blue;
};

inline bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

inline std::uint32_t LE(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A 24-bit bottom-up bitmap file; nothing when the bytes are not one.
struct Bitmap24 {
  std::string bytes;
  int width = 0;
  int height = 0;

  static std::optional<Bitmap24> Read(const std::string& path) {
    Bitmap24 bitmap{ReadBytes(path)};
    const std::string& b = bitmap.bytes;
    if (b.size() < 54 || b.substr(0, 2) != "BM" || LE(b, 28, 2) != 24 || LE(b, 30, 4) != 0) {
      return std::nullopt;
    }
    bitmap.width = static_cast<int>(LE(b, 18, 4));
    bitmap.height = static_cast<int>(LE(b, 22, 4));
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        b.size() < LE(b, 10, 4) + static_cast<std::size_t>(bitmap.RowBytes()) * bitmap.height) {
      return std::nullopt;
    }
    return bitmap;
  }
  int RowBytes() const { return (width * 3 + 3) & ~3; }
  // x, y from the top left.
  Rgb At(int x, int y) const {
    std::size_t at =
        LE(bytes, 10, 4) + static_cast<std::size_t>(RowBytes()) * (height - 1 - y) + 3 * x;
    auto byte = [&](std::size_t i) {
      return static_cast<int>(static_cast<unsigned char>(bytes[i]));
    };
    return {byte(at + 2), byte(at + 1), byte(at)};
  }
};

// A PCM wave file of 44 header bytes; nothing when the bytes are not one.
struct Wave {
  int format = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::uint32_t dataBytes = 0;
  int loudest = 0;  // the largest sample value, for 16 bits

  static std::optional<Wave> Read(const std::string& path) {
    const std::string b = ReadBytes(path);
    if (b.size() < 44 || b.substr(0, 4) != "RIFF" || b.substr(8, 8) != "WAVEfmt " ||
        b.substr(36, 4) != "data" || LE(b, 4, 4) != b.size() - 8) {
      return std::nullopt;
    }
    Wave wave{static_cast<int>(LE(b, 20, 2)), static_cast<int>(LE(b, 22, 2)),
              static_cast<int>(LE(b, 24, 4)), static_cast<int>(LE(b, 34, 2)), LE(b, 40, 4)};
    if (wave.dataBytes != b.size() - 44) return std::nullopt;
    for (std::size_t at = 44; wave.bits == 16 && at + 1 < b.size(); at += 2) {
      wave.loudest = std::max(wave.loudest, std::abs(static_cast<int16_t>(LE(b, at, 2))));
    }
    return wave;
  }
  std::uint32_t Samples() const { return dataBytes / (channels * bits / 8); }
};

}  // namespace efx::test
