#include "media/iso_boxes.h"

#include <string_view>

namespace efx {
namespace {

// Far more than any real file has; a walk of tiny boxes ends here.
constexpr int kMaxBoxes = 100000;

std::uint64_t BigEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (char c : bytes) value = (value << 8) | static_cast<unsigned char>(c);
  return value;
}

// The box's whole size, header included; 0 when the header is not whole.
std::uint64_t BoxSize(std::string_view header, std::uint64_t left) {
  if (header.size() < 8) return 0;
  const std::uint64_t small = BigEndian(header.substr(0, 4));
  if (small == 0) return left;  // the last box runs to the end
  if (small != 1) return small >= 8 ? small : 0;
  const std::uint64_t large = header.size() >= 16 ? BigEndian(header.substr(8, 8)) : 0;
  return large >= 16 ? large : 0;
}

}  // namespace

bool IsoBoxesWhole(std::uint64_t fileSize, const BoxHeaderAt& headerAt) {
  bool described = false;
  std::uint64_t offset = 0;
  for (int boxes = 0; offset < fileSize; ++boxes) {
    if (boxes == kMaxBoxes) return false;
    const std::string header = headerAt(offset);
    const std::uint64_t size = BoxSize(header, fileSize - offset);
    if (size == 0 || size > fileSize - offset) return false;
    described = described || std::string_view(header).substr(4, 4) == "moov";
    offset += size;
  }
  return described;
}

}  // namespace efx
