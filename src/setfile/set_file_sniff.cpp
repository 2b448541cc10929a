// Set file room: the first bytes of a set file against a picture's, sound's or zip's.
#include "setfile/set_file_sniff.h"

#include "media/media_kind.h"

namespace efx {
namespace {

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

bool PlainlyNotText(std::string_view head) {
  if (StartsWith(head, "\xFF\xFE") || StartsWith(head, "\xFE\xFF")) return false;  // UTF-16
  if (head.find('\0') != std::string_view::npos) return true;
  for (std::string_view signature : {"PK\x03\x04", "RIFF", "MThd"}) {
    if (StartsWith(head, signature)) return true;
  }
  switch (SniffMedia(head)) {
    case MediaKind::Png:
    case MediaKind::Jpeg:
    case MediaKind::Gif:
    case MediaKind::Mp4:
    case MediaKind::Asf:
    case MediaKind::Flac:
    case MediaKind::Ogg:
      return true;
    case MediaKind::Mp3:
      // Frames may be found anywhere in a long head; a file that begins as one is one.
      return StartsWith(head, "ID3") || StartsWith(head, "\xFF");
    case MediaKind::Other:
      break;
  }
  return false;
}

}  // namespace efx
