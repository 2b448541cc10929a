// Reads the headers of any bytes, whole and cut short: a cut never gives
// another answer, only none, and never more pixels to hold.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "media/picture_header.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const efx::PictureHeader whole = efx::ReadPictureHeader(in);
  Check(whole.orientation >= 1 && whole.orientation <= 8);
  Check(!whole.size || (whole.size->width > 0 && whole.size->height > 0));
  Check(!whole.size || (whole.heldPixels >= whole.size->Pixels() &&
                        whole.longestSide >= std::max(whole.size->width, whole.size->height)));
  for (std::size_t cut : {size / 2, size * 9 / 10, size > 0 ? size - 1 : 0}) {
    const efx::PictureHeader head = efx::ReadPictureHeader(in.substr(0, cut));
    Check(head.orientation == 1 || head.orientation == whole.orientation);
    Check(!head.size || head.size == whole.size);
    Check(!whole.size || head.heldPixels <= whole.heldPixels);
  }
  return 0;
}
