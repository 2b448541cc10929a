#pragma once
// Standing a stored picture upright as its Exif Orientation says, and
// reducing it to fit a screen with a box filter. OS-free.
#include <cstdint>
#include <vector>

#include "media/picture_header.h"

namespace efx {

// The upright size: orientations 5 to 8 stand the stored picture on its side.
PictureSize Upright(PictureSize stored, int orientation);

// The picture's own size when it fits inside bounds, else the largest of its
// shape that does (at least 1 x 1).
PictureSize FitInside(PictureSize picture, PictureSize bounds);

struct PixelAt {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  bool operator==(const PixelAt&) const = default;
};

// Where the pixel x, y (from the top left) of the upright picture is found in
// the stored one of that orientation.
PixelAt StoredPixel(PixelAt upright, PictureSize stored, int orientation);

// Reduces a picture fed row by row, 3 bytes a pixel, to a size no larger in
// either side: each pixel of the result is the average of the part of the
// picture it covers, part pixels weighed by their share. The same size
// gives the same pixels.
class BoxScaler {
 public:
  // from has at most 2^40 pixels; to is no larger in either side.
  BoxScaler(PictureSize from, PictureSize to);
  // The next of from.height rows of from.width pixels.
  void AddRow(const unsigned char* row);
  // to.height rows of to.width pixels, top first, without padding: whole once
  // every row has been added.
  const std::vector<unsigned char>& Pixels() const { return pixels_; }

 private:
  void SumAcross(const unsigned char* row);
  void FinishRow(std::uint64_t nextWeight);

  PictureSize from_, to_;
  std::vector<std::uint64_t> across_, sums_;
  std::vector<unsigned char> pixels_;
  std::uint32_t rowsAdded_ = 0, rowsDone_ = 0;
};

}  // namespace efx
