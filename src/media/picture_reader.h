#pragma once
// PNG, JPEG and GIF pictures (the first frame) decoded by the system's imaging
// component, read as 24-bit rows with their transparent parts on white.
// windowscodecs and ole32 are loaded on first use.
#include <cstddef>
#include <memory>
#include <string>

namespace efx {

class PictureReader {
 public:
  // Nothing when the file cannot be decoded.
  static std::unique_ptr<PictureReader> Open(const std::string& path);
  ~PictureReader();
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  unsigned Width() const;
  unsigned Height() const;
  // Rows top to top + count - 1 as blue, green, red bytes; the first goes to
  // first, each next one stride bytes further (negative for bottom-up).
  bool ReadRows(unsigned top, unsigned count, unsigned char* first, std::ptrdiff_t stride);

 private:
  struct Decoder;
  explicit PictureReader(std::unique_ptr<Decoder> decoder);
  std::unique_ptr<Decoder> decoder_;
};

}  // namespace efx
