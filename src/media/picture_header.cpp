#include "media/picture_header.h"

#include <algorithm>

namespace efx {
namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1A\n", 8};
constexpr std::string_view kExifStart{"Exif\0\0", 6};
constexpr unsigned kStartOfPicture = 0xD8, kStartOfScan = 0xDA, kEndOfPicture = 0xD9;
constexpr unsigned kExifSegment = 0xE1;
constexpr std::uint16_t kOrientationTag = 0x0112, kShortType = 3;
constexpr std::size_t kIfdEntryBytes = 12;
constexpr unsigned kGifFrame = 0x2C, kGifExtension = 0x21, kGifTrailer = 0x3B;
constexpr std::size_t kGifFrameBytes = 10;
// Enough for many small segments or blocks at a time.
constexpr std::size_t kWindowBytes = 8192;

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

// The part of the file the walk is at, read anew only when the walk leaves
// it: a long run of small segments or blocks costs few reads, and a large
// segment that is skipped is not read at all.
class FileWindow {
 public:
  explicit FileWindow(const BytesAt& bytesAt) : bytesAt_(bytesAt) {}

  // count bytes at offset; fewer only at the file's end.
  std::string_view At(std::uint64_t offset, std::size_t count) {
    const bool inside = offset >= start_ && offset - start_ <= bytes_.size() &&
                        (offset - start_ + count <= bytes_.size() || atEnd_);
    if (!inside) {
      const std::size_t wanted = std::max(count, kWindowBytes);
      bytes_ = bytesAt_(offset, wanted);
      start_ = offset;
      atEnd_ = bytes_.size() < wanted;
    }
    return std::string_view(bytes_).substr(static_cast<std::size_t>(offset - start_), count);
  }

 private:
  const BytesAt& bytesAt_;
  std::string bytes_;
  std::uint64_t start_ = 0;
  bool atEnd_ = false;
};

void SetSize(PictureHeader& header, std::optional<PictureSize> size) {
  header.size = size;
  if (!size) return;
  header.heldPixels = size->Pixels();
  header.longestSide = std::max(size->width, size->height);
}

// Start-of-frame markers of every coding process; C4, C8 and CC are others.
bool IsFrameHeader(unsigned marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Restart and temporary markers stand alone, without a length, as decoders
// read them.
bool StandsAlone(unsigned marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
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

// Segment after segment by their lengths, up to the frame header; only the
// first Exif segment and the frame header are read whole.
void ReadJpeg(FileWindow& file, PictureHeader& header) {
  bool exifSeen = false;
  for (std::uint64_t at = 2;;) {
    const std::string_view mark = file.At(at, 4);
    if (mark.size() < 2 || Byte(mark, 0) != 0xFF) return;
    const unsigned marker = Byte(mark, 1);
    if (marker == 0xFF || StandsAlone(marker)) {  // a fill byte, or no length
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == kStartOfScan || marker == kEndOfPicture || marker == kStartOfPicture ||
        mark.size() < 4) {
      return;
    }
    const std::size_t length = Number(mark, 2, 2, true);
    if (length < 2) return;
    if (IsFrameHeader(marker) || (marker == kExifSegment && !exifSeen)) {
      const std::string_view payload = file.At(at + 4, length - 2);
      if (payload.size() < length - 2) return;  // cut short
      if (IsFrameHeader(marker)) {
        if (payload.size() >= 5) {
          SetSize(header, NonEmpty(Number(payload, 3, 2, true), Number(payload, 1, 2, true)));
        }
        return;
      }
      if (payload.substr(0, kExifStart.size()) == kExifStart) {
        header.orientation = OrientationInTiff(payload.substr(kExifStart.size()));
        exifSeen = true;
      }
    }
    at += 2 + length;
  }
}

std::uint64_t ColourTableBytes(unsigned flags) {
  return (flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0;
}

// Where a chain of data sub-blocks that starts at at ends; nothing when the
// file ends first.
std::optional<std::uint64_t> AfterSubBlocks(FileWindow& file, std::uint64_t at) {
  for (;;) {
    const std::string_view size = file.At(at, 1);
    if (size.empty()) return std::nullopt;
    if (Byte(size, 0) == 0) return at + 1;
    at += 1 + Byte(size, 0);
  }
}

// Block after block up to the trailer, or as far as the file goes: every
// frame whose descriptor is there counts, the first gives the size.
void ReadGif(FileWindow& file, PictureHeader& header) {
  const std::string_view screen = file.At(6, 7);
  if (screen.size() < 7) return;
  std::optional<std::uint64_t> at = 13 + ColourTableBytes(Byte(screen, 4));
  std::uint64_t held = 0;
  std::uint32_t longest = 0;
  while (at) {
    const std::string_view block = file.At(*at, kGifFrameBytes);
    if (block.empty() || Byte(block, 0) == kGifTrailer) break;
    if (Byte(block, 0) == kGifExtension && block.size() >= 2) {
      at = AfterSubBlocks(file, *at + 2);
      continue;
    }
    if (Byte(block, 0) != kGifFrame || block.size() < kGifFrameBytes) break;
    const std::optional<PictureSize> frame =
        NonEmpty(Number(block, 5, 2, false), Number(block, 7, 2, false));
    if (!frame) break;  // damaged from here on, as a block of no known kind
    if (!header.size) header.size = frame;
    held += frame->Pixels();
    longest = std::max({longest, frame->width, frame->height});
    // The colour table, then the code size ahead of the picture's data.
    at = AfterSubBlocks(file, *at + kGifFrameBytes + ColourTableBytes(Byte(block, 9)) + 1);
  }
  header.heldPixels = held;
  header.longestSide = longest;
}

}  // namespace

PictureHeader ReadPictureHeader(const BytesAt& bytesAt) {
  FileWindow file(bytesAt);
  PictureHeader header;
  const std::string_view start = file.At(0, 24);
  if (start.substr(0, 8) == kPngSignature) {
    if (start.size() == 24 && start.substr(12, 4) == "IHDR") {
      SetSize(header, NonEmpty(Number(start, 16, 4, true), Number(start, 20, 4, true)));
    }
  } else if (start.substr(0, 6) == "GIF87a" || start.substr(0, 6) == "GIF89a") {
    ReadGif(file, header);
  } else if (start.size() >= 2 && Byte(start, 0) == 0xFF && Byte(start, 1) == kStartOfPicture) {
    ReadJpeg(file, header);
  }
  return header;
}

PictureHeader ReadPictureHeader(std::string_view file) {
  return ReadPictureHeader([file](std::uint64_t offset, std::size_t count) {
    return offset < file.size() ? std::string(file.substr(static_cast<std::size_t>(offset), count))
                                : std::string();
  });
}

}  // namespace efx
