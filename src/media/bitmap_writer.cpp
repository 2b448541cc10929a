#include "media/bitmap_writer.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "media/media_file.h"
#include "media/picture_reader.h"

namespace efx {
namespace {

constexpr std::uint32_t kHeadersBytes = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
// Rows written at a time, so that memory does not grow with the picture.
constexpr unsigned kBandRows = 64;

std::uint64_t RowBytes(unsigned width) {
  return (std::uint64_t{width} * 3 + 3) & ~std::uint64_t{3};
}

std::string Headers(unsigned width, unsigned height, std::uint32_t pixelBytes) {
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = kHeadersBytes + pixelBytes;
  file.bfOffBits = kHeadersBytes;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = static_cast<LONG>(width);
  info.biHeight = static_cast<LONG>(height);  // bottom-up, as every reader takes it
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = pixelBytes;
  std::string headers(reinterpret_cast<const char*>(&file), sizeof file);
  return headers.append(reinterpret_cast<const char*>(&info), sizeof info);
}

// Each band of rows, read top-down, goes to its place in the bottom-up file.
bool WritePixels(PictureReader& picture, OutputFile& out) {
  const std::size_t rowBytes = RowBytes(picture.Width());
  const unsigned height = picture.Height();
  std::string band(rowBytes * std::min(height, kBandRows), '\0');
  for (unsigned top = 0; top < height; top += kBandRows) {
    const unsigned rows = std::min(height - top, kBandRows);
    auto* lastRow = reinterpret_cast<unsigned char*>(band.data()) + rowBytes * (rows - 1);
    if (!picture.ReadRows(top, rows, lastRow, -static_cast<std::ptrdiff_t>(rowBytes))) {
      return false;
    }
    const std::uint64_t fileRow = height - top - rows;
    if (!out.WriteAt(kHeadersBytes + fileRow * rowBytes, {band.data(), rowBytes * rows})) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteBitmapFrom(const std::string& source, const std::string& destPath) {
  std::unique_ptr<PictureReader> picture = PictureReader::Open(source);
  if (!picture) return false;
  const std::uint64_t pixelBytes = RowBytes(picture->Width()) * picture->Height();
  if (pixelBytes > std::numeric_limits<std::int32_t>::max() - kHeadersBytes) return false;
  OutputFile out(destPath);
  return out.IsOpen() &&
         out.Append(Headers(picture->Width(), picture->Height(),
                            static_cast<std::uint32_t>(pixelBytes))) &&
         WritePixels(*picture, out) && out.Keep();
}

}  // namespace efx
