#pragma once
// What a picture file says about itself before any pixel is decoded: its
// declared size and, for a JPEG, the Exif Orientation that viewers turn it by.
// OS-free.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace efx {

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t Pixels() const { return std::uint64_t{width} * height; }
  bool operator==(const PictureSize&) const = default;
};

struct PictureHeader {
  // The picture a decoder gives: a PNG's, a GIF's first frame, a JPEG's
  // frame. Nothing when the file is none of them, is damaged or ends first.
  std::optional<PictureSize> size;
  // What a decoder may hold at once: every frame of a GIF, as some decoders
  // read them all when they open the file.
  std::uint64_t heldPixels = 0;
  std::uint32_t longestSide = 0;
  // 1 to 8 from IFD0 of a JPEG's first "Exif" APP1 segment ahead of its
  // frame; 1 when there is no such tag or it is damaged.
  int orientation = 1;
};

// Up to count bytes of a file at offset; fewer at its end or on a read error.
using BytesAt = std::function<std::string(std::uint64_t offset, std::size_t count)>;

// Reads only the headers: a JPEG's segments are skipped by their lengths up
// to the frame header, however far it lies, and a GIF's blocks are skipped up
// to its trailer.
PictureHeader ReadPictureHeader(const BytesAt& bytesAt);
PictureHeader ReadPictureHeader(std::string_view file);

}  // namespace efx
