#include "media/picture_header.h"

namespace efx {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n", 8};
constexpr std::string_view kExifStart{"Exif\0\0", 6};
constexpr unsigned kStartOfScan = 0xDA, kEndOfPicture = 0xD9;
constexpr std::uint16_t kOrientationTag = 0x0112, kShortType = 3;
constexpr std::size_t kIfdEntryBytes = 12;

unsigned Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t Number(std::string_view bytes, std::size_t at, int size, bool bigEndian) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    const int shift = 8 * (bigEndian ? size - 1 - i : i);
    value |= std::uint32_t{Byte(bytes, at + i)} << shift;
  }
  return value;
}

std::optional<PictureSize> NonEmpty(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  return PictureSize{width, height};
}

// Start-of-frame markers of every coding process; C4, C8 and CC are others.
bool IsFrameHeader(unsigned marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Calls visit(marker, payload) for each whole segment ahead of the picture
// data, until visit returns true; stops at the first that head cuts off.
template <typename Visit>
void EachJpegSegment(std::string_view head, Visit visit) {
  if (head.size() < 2 || Byte(head, 0) != 0xFF || Byte(head, 1) != 0xD8) return;
  std::size_t at = 2;
  while (at + 1 < head.size() && Byte(head, at) == 0xFF) {
    const unsigned marker = Byte(head, at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == kStartOfScan || marker == kEndOfPicture || at + 4 > head.size()) return;
    const std::size_t length = Number(head, at + 2, 2, true);
    if (length < 2 || at + 2 + length > head.size()) return;
    if (visit(marker, head.substr(at + 4, length - 2))) return;
    at += 2 + length;
  }
}

std::optional<PictureSize> JpegFrameSize(std::string_view head) {
  std::optional<PictureSize> size;
  EachJpegSegment(head, [&](unsigned marker, std::string_view payload) {
    if (!IsFrameHeader(marker)) return false;
    if (payload.size() >= 5) {
      size = NonEmpty(Number(payload, 3, 2, true), Number(payload, 1, 2, true));
    }
    return true;
  });
  return size;
}

// The tag in IFD0 of a TIFF structure, as Exif keeps one.
int OrientationInTiff(std::string_view tiff) {
  if (tiff.size() < 8) return 1;
  const bool bigEndian = tiff.substr(0, 4) == std::string_view("MM\0\x2A", 4);
  if (!bigEndian && tiff.substr(0, 4) != std::string_view("II\x2A\0", 4)) return 1;
  const std::uint64_t ifd = Number(tiff, 4, 4, bigEndian);
  if (ifd + 2 > tiff.size()) return 1;
  const std::uint32_t entries = Number(tiff, ifd, 2, bigEndian);
  for (std::uint64_t entry = ifd + 2, i = 0; i < entries && entry + kIfdEntryBytes <= tiff.size();
       ++i, entry += kIfdEntryBytes) {
    if (Number(tiff, entry, 2, bigEndian) != kOrientationTag) continue;
    if (Number(tiff, entry + 2, 2, bigEndian) != kShortType ||
        Number(tiff, entry + 4, 4, bigEndian) != 1) {
      return 1;
    }
    const std::uint32_t value = Number(tiff, entry + 8, 2, bigEndian);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

}  // namespace

std::optional<PictureSize> DeclaredSize(std::string_view head) {
  if (head.substr(0, 8) == kPngSignature) {
    if (head.size() < 24 || head.substr(12, 4) != "IHDR") return std::nullopt;
    return NonEmpty(Number(head, 16, 4, true), Number(head, 20, 4, true));
  }
  if (head.substr(0, 6) == "GIF87a" || head.substr(0, 6) == "GIF89a") {
    if (head.size() < 10) return std::nullopt;
    return NonEmpty(Number(head, 6, 2, false), Number(head, 8, 2, false));
  }
  return JpegFrameSize(head);
}

int ExifOrientation(std::string_view head) {
  int orientation = 1;
  EachJpegSegment(head, [&](unsigned marker, std::string_view payload) {
    if (marker != 0xE1 || payload.substr(0, kExifStart.size()) != kExifStart) return false;
    orientation = OrientationInTiff(payload.substr(kExifStart.size()));
    return true;
  });
  return orientation;
}

}  // namespace efx
