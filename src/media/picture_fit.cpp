#include "media/picture_fit.h"

#include <algorithm>

namespace efx {
namespace {

constexpr int kChannels = 3;

bool StandsOnSide(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

std::uint32_t Scaled(std::uint32_t side, std::uint64_t numerator, std::uint64_t denominator) {
  return static_cast<std::uint32_t>(
      std::max<std::uint64_t>(1, (side * numerator + denominator / 2) / denominator));
}

}  // namespace

PictureSize Upright(PictureSize stored, int orientation) {
  return StandsOnSide(orientation) ? PictureSize{stored.height, stored.width} : stored;
}

PictureSize FitInside(PictureSize picture, PictureSize bounds) {
  if (picture.width <= bounds.width && picture.height <= bounds.height) return picture;
  // The side that is furthest over decides the scale.
  if (std::uint64_t{picture.width} * bounds.height >=
      std::uint64_t{picture.height} * bounds.width) {
    return {bounds.width,
            std::min(bounds.height, Scaled(picture.height, bounds.width, picture.width))};
  }
  return {std::min(bounds.width, Scaled(picture.width, bounds.height, picture.height)),
          bounds.height};
}

PixelAt StoredPixel(PixelAt upright, PictureSize stored, int orientation) {
  const std::uint32_t x = upright.x, y = upright.y;
  const std::uint32_t right = stored.width - 1, bottom = stored.height - 1;
  switch (orientation) {
    case 2:  // mirrored left to right
      return {right - x, y};
    case 3:  // upside down
      return {right - x, bottom - y};
    case 4:  // mirrored top to bottom
      return {x, bottom - y};
    case 5:  // stored rows are the upright columns
      return {y, x};
    case 6:  // stored with its top to the left: the first stored row is the right edge
      return {y, bottom - x};
    case 7:
      return {right - y, bottom - x};
    case 8:  // stored with its top to the right
      return {right - y, x};
    default:
      return upright;
  }
}

BoxScaler::BoxScaler(PictureSize from, PictureSize to)
    : from_(from),
      to_(to),
      across_(std::size_t{to.width} * kChannels),
      sums_(std::size_t{to.width} * kChannels),
      pixels_(std::size_t{to.width} * to.height * kChannels) {}

// Along each side, a source pixel spans to's length in units of which each
// result pixel spans from's: it is shared by at most two result pixels.
void BoxScaler::SumAcross(const unsigned char* row) {
  std::fill(across_.begin(), across_.end(), 0);
  const std::uint64_t span = to_.width, share = from_.width;
  std::uint64_t start = 0, target = 0, targetEnd = share;
  for (std::uint32_t x = 0; x < from_.width; ++x, start += span, row += kChannels) {
    const std::uint64_t end = start + span;
    const std::uint64_t first = std::min(end, targetEnd) - start;
    std::uint64_t* sum = &across_[target * kChannels];
    for (int c = 0; c < kChannels; ++c) sum[c] += first * row[c];
    if (end < targetEnd) continue;
    ++target;
    targetEnd += share;
    if (end == start + first || target == to_.width) continue;
    for (int c = 0; c < kChannels; ++c) sum[kChannels + c] += (span - first) * row[c];
  }
}

void BoxScaler::AddRow(const unsigned char* row) {
  if (rowsAdded_ == from_.height) return;
  SumAcross(row);
  const std::uint64_t span = to_.height, share = from_.height;
  const std::uint64_t start = std::uint64_t{rowsAdded_++} * span, end = start + span;
  const std::uint64_t targetEnd = std::uint64_t{rowsDone_ + 1} * share;
  const std::uint64_t first = std::min(end, targetEnd) - start;
  for (std::size_t i = 0; i < sums_.size(); ++i) sums_[i] += first * across_[i];
  if (end >= targetEnd) FinishRow(span - first);
}

// Writes the result row that is now whole and starts the next with what is
// left of the last source row.
void BoxScaler::FinishRow(std::uint64_t nextWeight) {
  const std::uint64_t whole = std::uint64_t{from_.width} * from_.height;
  unsigned char* out = &pixels_[std::size_t{rowsDone_} * to_.width * kChannels];
  for (std::size_t i = 0; i < sums_.size(); ++i) {
    out[i] = static_cast<unsigned char>((sums_[i] + whole / 2) / whole);
    sums_[i] = nextWeight * across_[i];
  }
  ++rowsDone_;
}

}  // namespace efx
