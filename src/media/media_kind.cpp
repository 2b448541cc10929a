#include "media/media_kind.h"

#include "media/mp3_frames.h"

namespace efx {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n", 8};
constexpr std::string_view kJpegStart{"\xFF\xD8\xFF", 3};
constexpr std::size_t kId3HeaderBytes = 10;

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

unsigned Byte(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

}  // namespace

MediaKind SniffMedia(std::string_view head) {
  if (StartsWith(head, kPngSignature)) return MediaKind::Png;
  if (StartsWith(head, kJpegStart)) return MediaKind::Jpeg;
  if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a")) return MediaKind::Gif;
  if (Id3TagSize(head) > 0 || ParseMp3Header(head)) return MediaKind::Mp3;
  return MediaKind::Other;
}

bool IsConvertiblePicture(MediaKind kind) {
  return kind == MediaKind::Png || kind == MediaKind::Jpeg || kind == MediaKind::Gif;
}

// The size is four 7-bit bytes ("synchsafe"); a set high bit is no tag.
std::size_t Id3TagSize(std::string_view head) {
  if (head.size() < kId3HeaderBytes || !StartsWith(head, "ID3")) return 0;
  std::size_t size = 0;
  for (std::size_t at = 6; at < kId3HeaderBytes; ++at) {
    if (Byte(head, at) & 0x80) return 0;
    size = (size << 7) | Byte(head, at);
  }
  const bool hasFooter = (Byte(head, 5) & 0x10) != 0;
  return kId3HeaderBytes + size + (hasFooter ? kId3HeaderBytes : 0);
}

}  // namespace efx
