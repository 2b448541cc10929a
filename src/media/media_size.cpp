#include "media/media_size.h"

#include "media/media_kind.h"
#include "media/picture_reader.h"

namespace efx {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kMostInfoHeaderBytes = 124;
// A palette, the masks and an ICC profile after the pixels, well above them.
constexpr std::uint64_t kBitmapExtraBytes = std::uint64_t{1} << 20;

std::uint32_t Get16(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) | static_cast<unsigned char>(text[at + 1]) << 8;
}

std::uint32_t Get32(std::string_view text, std::size_t at) {
  return Get16(text, at) | Get16(text, at + 2) << 16;
}

std::uint64_t Magnitude(std::uint32_t value) {
  const auto signedValue = static_cast<std::int32_t>(value);
  return signedValue < 0 ? std::uint64_t{0} - static_cast<std::int64_t>(signedValue)
                         : static_cast<std::uint64_t>(signedValue);
}

// The most bytes a bitmap of this header can use; 0 when it is no bitmap.
std::uint64_t MostBitmapBytes(std::string_view head) {
  if (head.size() < kFileHeaderBytes + 16 || head.substr(0, 2) != "BM") return 0;
  const std::uint32_t infoBytes = Get32(head, 14);
  std::uint64_t width = 0, height = 0;
  std::uint32_t bits = 0;
  if (infoBytes == kCoreHeaderBytes) {
    width = Get16(head, 18);
    height = Get16(head, 20);
    bits = Get16(head, 24);
  } else if (infoBytes >= 40 && infoBytes <= kMostInfoHeaderBytes) {
    width = Magnitude(Get32(head, 18));
    height = Magnitude(Get32(head, 22));
    bits = Get16(head, 28);
  } else {
    return 0;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  if (width * height > kMaxPicturePixels) return 0;
  const std::uint64_t stride = (width * bits + 31) / 32 * 4;
  return kFileHeaderBytes + infoBytes + kBitmapExtraBytes + stride * height;
}

// The most bytes the RIFF header lets a wave file have (a pad byte beyond
// it); 0 when it is no wave file.
std::uint64_t MostWaveBytes(std::string_view head) {
  if (head.size() < 12 || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE") return 0;
  return std::uint64_t{Get32(head, 4)} + 8 + 1;
}

}  // namespace

bool HasSizeOfItsKind(std::string_view head, std::uint64_t size, bool picture) {
  const MediaKind kind = SniffMedia(head);
  if (picture) {
    if (const std::uint64_t most = MostBitmapBytes(head)) return size <= most;
    if (IsConvertiblePicture(kind)) return size <= kMostCompressedMediaBytes;
  } else {
    if (const std::uint64_t most = MostWaveBytes(head)) {
      return size <= most && size <= kMostWaveBytes;
    }
    if (IsConvertibleSound(kind)) return size <= kMostCompressedMediaBytes;
  }
  return size <= kMostOtherMediaBytes;
}

}  // namespace efx
