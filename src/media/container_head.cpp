/*
 * Checks a media file's opening structures by following the sizes they declare, reading only heads
 * and tables through the callback and never the content between. Each declared size is checked
 * against the file or the enclosing header, and a short read counts as a broken structure.
 */
#include "media/container_head.h"

#include <string_view>

#include "media/iso_boxes.h"

namespace efx {
namespace {

// The length is explicit because the bytes include zeros, at which a plain literal would end.
constexpr std::string_view kAsfData{
    "\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16};
constexpr std::size_t kGuidBytes = 16, kAsfObjectHead = 24, kAsfHeaderHead = 30;
// Far more than any real header has; a walk of tiny objects ends here.
constexpr std::uint32_t kMaxAsfObjects = 10000;
constexpr std::size_t kOggPageHead = 27;
// The codec's own headers lie in the first pages.
constexpr int kOggPagesChecked = 4;

std::uint64_t LittleEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  // Goes from the last byte to the first, so the bytes 34 12 give 0x1234. More than eight would
  // push the earlier ones out.
  for (auto c = bytes.rbegin(); c != bytes.rend(); ++c) {
    value = (value << 8) | static_cast<unsigned char>(*c);
  }
  return value;
}

bool AsfHeaderWhole(std::uint64_t fileSize, const BytesAt& at) {
  const std::string head = at(0, kAsfHeaderHead);
  if (head.size() < kAsfHeaderHead) return false;
  const std::uint64_t headerEnd = LittleEndian(std::string_view(head).substr(kGuidBytes, 8));
  const std::uint64_t objects = LittleEndian(std::string_view(head).substr(24, 4));
  if (headerEnd < kAsfHeaderHead || headerEnd > fileSize || objects > kMaxAsfObjects) {
    return false;
  }
  std::uint64_t offset = kAsfHeaderHead;
  for (std::uint64_t i = 0; i < objects; ++i) {
    const std::string object = at(offset, kAsfObjectHead);
    if (object.size() < kAsfObjectHead) return false;
    const std::uint64_t size = LittleEndian(std::string_view(object).substr(kGuidBytes, 8));
    // The offset never passes headerEnd, so the subtraction cannot wrap, and the minimum size
    // keeps the walk moving. In a header of 100 bytes, a first object of 40 moves the offset from
    // 30 to 70, and a second and last one must then be exactly 30.
    if (size < kAsfObjectHead || size > headerEnd - offset) return false;
    offset += size;
  }
  return offset == headerEnd && at(headerEnd, kAsfObjectHead).substr(0, kGuidBytes) == kAsfData;
}

// The offset after the page at offset; 0 when it is not whole.
std::uint64_t OggPageEnd(std::uint64_t fileSize, std::uint64_t offset, const BytesAt& at) {
  const std::string head = at(offset, kOggPageHead);
  if (head.size() < kOggPageHead || head.compare(0, 5, std::string("OggS\0", 5)) != 0) return 0;
  const auto segments = static_cast<unsigned char>(head[26]);
  const std::string table = at(offset + kOggPageHead, segments);
  if (table.size() < segments) return 0;
  std::uint64_t end = offset + kOggPageHead + segments;
  // The table's bytes add up to the page's content: two segments of 255 and 10 at offset 0 end the
  // page at 27 + 2 + 265 = 294.
  for (char lacing : table) end += static_cast<unsigned char>(lacing);
  return end <= fileSize ? end : 0;
}

bool OggPagesWhole(std::uint64_t fileSize, const BytesAt& at) {
  std::uint64_t offset = 0;
  for (int page = 0; page < kOggPagesChecked && offset < fileSize; ++page) {
    offset = OggPageEnd(fileSize, offset, at);
    // Zero cannot be a real end, since a whole page ends at least 27 bytes past its start.
    if (offset == 0) return false;
  }
  return true;
}

}  // namespace

bool ContainerHeadWhole(MediaKind kind, std::uint64_t fileSize, const BytesAt& at) {
  switch (kind) {
    case MediaKind::Mp4:
      return IsoBoxesWhole(fileSize, [&](std::uint64_t offset) { return at(offset, 16); });
    case MediaKind::Asf:
      return AsfHeaderWhole(fileSize, at);
    case MediaKind::Ogg:
      return OggPagesWhole(fileSize, at);
    default:
      return true;
  }
}

}  // namespace efx
