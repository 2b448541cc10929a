#include "media/media_kind.h"

#include <array>

#include "media/mp3_frames.h"

namespace efx {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n", 8};
constexpr std::string_view kJpegStart{"\xFF\xD8\xFF", 3};
constexpr std::string_view kAsfHeader{
    "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16};
constexpr std::size_t kId3HeaderBytes = 10;
// Three frames in a row: two happen by chance in other data now and then.
constexpr int kSniffedChain = 3;
// ISO files of these brands hold pictures (HEIF, AVIF), not sounds.
constexpr std::array<std::string_view, 6> kPictureBrands = {"heic", "heix", "mif1",
                                                            "msf1", "avif", "heif"};

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

unsigned Byte(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

bool IsSoundBrand(std::string_view brand) {
  for (std::string_view picture : kPictureBrands) {
    if (brand == picture) return false;
  }
  return true;
}

// Files whose signature says what they are; Other for the rest.
MediaKind BySignature(std::string_view head) {
  if (StartsWith(head, kPngSignature)) return MediaKind::Png;
  if (StartsWith(head, kJpegStart)) return MediaKind::Jpeg;
  if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a")) return MediaKind::Gif;
  if (head.size() >= 12 && head.substr(4, 4) == "ftyp" && IsSoundBrand(head.substr(8, 4))) {
    return MediaKind::Mp4;
  }
  if (StartsWith(head, kAsfHeader)) return MediaKind::Asf;
  if (StartsWith(head, "fLaC")) return MediaKind::Flac;
  if (StartsWith(head, "OggS")) return MediaKind::Ogg;
  return MediaKind::Other;
}

// Waves, MIDI files and bitmaps are what the drill reads: their data may
// hold anything, frame chains too.
bool IsReadyAsItStands(std::string_view head) {
  return StartsWith(head, "RIFF") || StartsWith(head, "MThd") || StartsWith(head, "BM");
}

}  // namespace

MediaKind SniffMedia(std::string_view head) {
  if (MediaKind kind = BySignature(head); kind != MediaKind::Other) return kind;
  if (IsReadyAsItStands(head)) return MediaKind::Other;
  if (const std::size_t tag = Id3TagSize(head); tag > 0) {
    const MediaKind tagged = tag < head.size() ? BySignature(head.substr(tag)) : MediaKind::Other;
    return IsConvertibleSound(tagged) ? tagged : MediaKind::Mp3;
  }
  if (FindFrameChain(head, 0, kSniffedChain) != std::string_view::npos) return MediaKind::Mp3;
  return MediaKind::Other;
}

bool IsConvertiblePicture(MediaKind kind) {
  return kind == MediaKind::Png || kind == MediaKind::Jpeg || kind == MediaKind::Gif;
}

bool IsConvertibleSound(MediaKind kind) {
  return kind == MediaKind::Mp3 || kind == MediaKind::Mp4 || kind == MediaKind::Asf ||
         kind == MediaKind::Flac || kind == MediaKind::Ogg;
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
