#pragma once
// PNG, JPEG and GIF pictures (the first frame) decoded by the system's imaging
// component, read as 24-bit rows with their transparent parts on white, as
// stored (Orientation tells how to stand them up). A picture that declares more
// than kMaxPicturePixels (a GIF: its frames together), or a longer side than
// kMaxPictureSide, is refused before anything is decoded.
// windowscodecs and ole32 are loaded on first use.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace efx {

// The largest phone photos (200 megapixels, 16320 x 12240) pass. The imaging
// component may hold the decoded picture whole: 600 to 800 MB at this size,
// which a 32-bit process can still find room for.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{16384} * 12288;
// No longer side either (JPEG and GIF cannot declare one), so that a band of
// rows stays small.
inline constexpr std::uint32_t kMaxPictureSide = 65535;

class PictureReader {
 public:
  // Nothing when the file cannot be decoded.
  static std::unique_ptr<PictureReader> Open(const std::string& path);
  ~PictureReader();
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  unsigned Width() const;
  unsigned Height() const;
  // The Exif Orientation, 1 to 8.
  int Orientation() const;
  // Rows top to top + count - 1 as blue, green, red bytes; the first goes to
  // first, each next one stride bytes further (negative for bottom-up).
  bool ReadRows(unsigned top, unsigned count, unsigned char* first, std::ptrdiff_t stride);

 private:
  struct Decoder;
  explicit PictureReader(std::unique_ptr<Decoder> decoder);
  std::unique_ptr<Decoder> decoder_;
};

}  // namespace efx
