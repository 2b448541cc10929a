// Reads the orientation and the declared size of any bytes, whole and cut
// short: a cut never gives another answer, only none.
#include <cstddef>
#include <cstdint>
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
  const int orientation = efx::ExifOrientation(in);
  Check(orientation >= 1 && orientation <= 8);
  const std::optional<efx::PictureSize> declared = efx::DeclaredSize(in);
  Check(!declared || (declared->width > 0 && declared->height > 0));
  for (std::size_t cut : {size / 2, size * 9 / 10, size > 0 ? size - 1 : 0}) {
    const std::string_view head = in.substr(0, cut);
    const int headOrientation = efx::ExifOrientation(head);
    Check(headOrientation == 1 || headOrientation == orientation);
    const std::optional<efx::PictureSize> headSize = efx::DeclaredSize(head);
    Check(!headSize || headSize == declared);
  }
  return 0;
}
