/*
 * Turns a decodable picture into a 24-bit bitmap file. The size it will have upright on the screen
 * is settled first, then swapped back to the stored orientation, so that the source can be reduced
 * as its rows arrive. Only the reduced pixels are held whole; the source and the output pass
 * through in bands. Turning happens last, while writing, by looking up the stored pixel for each
 * upright one. The headers must go out before the pixels, which are placed by offset behind them.
 */
#include "media/bitmap_writer.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "media/media_file.h"
#include "media/picture_fit.h"
#include "media/picture_reader.h"

namespace efx {
namespace {

constexpr std::uint32_t kHeadersBytes = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
constexpr std::size_t kPixelBytes = 3;
// Rows read or written at a time, so that memory does not grow with the picture.
constexpr unsigned kBandRows = 64;
constexpr unsigned kBandPixels = 1 << 20;

unsigned BandRows(unsigned width) {
  // Wide rows get fewer to a band: a width of 4000 allows 262 and is held to 64, a width of 100000
  // gives 10, and one above kBandPixels still gives 1, so the loops always advance. The width must
  // not be zero.
  return std::clamp(kBandPixels / width, 1u, kBandRows);
}

std::size_t RowBytes(unsigned width) {
  // Bitmap rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and fill 16, while
  // 4 pixels take 12 and need no padding.
  return (std::size_t{width} * kPixelBytes + 3) & ~std::size_t{3};
}

// The drill shows a picture on the screen of the PC that applies the set.
PictureSize FitToScreen(PictureSize upright) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  // Without usable screen measures the picture keeps its size; a negative one would become huge in
  // the casts below.
  if (width <= 0 || height <= 0) return upright;
  return FitInside(upright,
                   {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
}

std::string Headers(PictureSize size, std::uint32_t pixelBytes) {
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = kHeadersBytes + pixelBytes;
  file.bfOffBits = kHeadersBytes;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = static_cast<LONG>(size.width);
  info.biHeight = static_cast<LONG>(size.height);  // bottom-up, as every reader takes it
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = pixelBytes;
  std::string headers(reinterpret_cast<const char*>(&file), sizeof file);
  return headers.append(reinterpret_cast<const char*>(&info), sizeof info);
}

// The stored picture reduced to size, read band by band; nothing when it
// cannot be decoded.
std::unique_ptr<BoxScaler> ReadReduced(PictureReader& picture, PictureSize size) {
  const unsigned width = picture.Width(), height = picture.Height(), bandRows = BandRows(width);
  auto reduced = std::make_unique<BoxScaler>(PictureSize{width, height}, size);
  // Rows are packed here, without the padding of RowBytes, which belongs to the file alone.
  const std::size_t rowBytes = width * kPixelBytes;
  std::vector<unsigned char> band(rowBytes * std::min(height, bandRows));
  for (unsigned top = 0; top < height; top += bandRows) {
    const unsigned rows = std::min(height - top, bandRows);
    if (!picture.ReadRows(top, rows, band.data(), static_cast<std::ptrdiff_t>(rowBytes))) {
      return nullptr;
    }
    for (unsigned row = 0; row < rows; ++row) reduced->AddRow(band.data() + rowBytes * row);
  }
  return reduced;
}

// The upright rows top to top + count - 1, last first, as the bottom-up file
// holds them.
void TurnRows(const std::vector<unsigned char>& stored, PictureSize storedSize, int orientation,
              PictureSize upright, unsigned top, unsigned count, unsigned char* band) {
  const std::size_t rowBytes = RowBytes(upright.width);
  for (unsigned row = 0; row < count; ++row) {
    // Row 0 of a band of 64 lands in slot 63. The padding after each row is never touched and
    // keeps the zeros WritePixels filled the band with.
    unsigned char* to = band + rowBytes * (count - 1 - row);
    for (std::uint32_t x = 0; x < upright.width; ++x, to += kPixelBytes) {
      const PixelAt at = StoredPixel({x, top + row}, storedSize, orientation);
      std::copy_n(&stored[(std::size_t{at.y} * storedSize.width + at.x) * kPixelBytes], kPixelBytes,
                  to);
    }
  }
}

bool WritePixels(const std::vector<unsigned char>& stored, PictureSize storedSize, int orientation,
                 PictureSize upright, OutputFile& out) {
  const std::size_t rowBytes = RowBytes(upright.width);
  const unsigned bandRows = BandRows(upright.width);
  std::string band(rowBytes * std::min(upright.height, bandRows), '\0');
  for (unsigned top = 0; top < upright.height; top += bandRows) {
    const unsigned rows = std::min(upright.height - top, bandRows);
    TurnRows(stored, storedSize, orientation, upright, top, rows,
             reinterpret_cast<unsigned char*>(band.data()));
    // Bands run from the picture's top, but the file begins with its bottom row. With 150 rows in
    // bands of 64, the first band goes to file row 86, the second to 22 and the last, of 22 rows,
    // to 0.
    const std::uint64_t fileRow = upright.height - top - rows;
    if (!out.WriteAt(kHeadersBytes + fileRow * rowBytes, {band.data(), rowBytes * rows})) {
      return false;
    }
  }
  return true;
}

bool WriteUpright(PictureReader& picture, const std::string& destPath) {
  const int orientation = picture.Orientation();
  const PictureSize upright =
      FitToScreen(Upright({picture.Width(), picture.Height()}, orientation));
  const PictureSize storedSize = Upright(upright, orientation);  // turning back is the same swap
  std::unique_ptr<BoxScaler> stored = ReadReduced(picture, storedSize);
  if (!stored) return false;
  // Widened before multiplying, so that the product is not cut to 32 bits here.
  const std::uint64_t pixelBytes = std::uint64_t{RowBytes(upright.width)} * upright.height;
  OutputFile out(destPath);
  // The order matters: Keep is reached only once the headers and every band are written.
  return out.IsOpen() && out.Append(Headers(upright, static_cast<std::uint32_t>(pixelBytes))) &&
         WritePixels(stored->Pixels(), storedSize, orientation, upright, out) && out.Keep();
}

}  // namespace

bool WriteBitmapFrom(const std::string& source, const std::string& destPath) {
  std::unique_ptr<PictureReader> picture = PictureReader::Open(source);
  if (!picture) return false;
  try {
    return WriteUpright(*picture, destPath);
  } catch (const std::bad_alloc&) {
    // A picture too large for memory gives the same answer as one that cannot be decoded.
    return false;
  }
}

}  // namespace efx
