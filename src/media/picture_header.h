#pragma once
// What a picture file says about itself before any pixel is decoded: its
// declared size and, for a JPEG, the Exif Orientation that viewers turn it by.
// OS-free.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace efx {

// Enough of a file's start for both readers in nearly every photo: the
// segments ahead of a JPEG's frame header are seldom more than some 100 KB.
inline constexpr std::size_t kPictureHeadBytes = 1 << 20;

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t Pixels() const { return std::uint64_t{width} * height; }
  bool operator==(const PictureSize&) const = default;
};

// A PNG's, GIF's (its screen) or JPEG's (its frame) size; nothing when head
// is none of them or ends before the size.
std::optional<PictureSize> DeclaredSize(std::string_view head);

// 1 to 8 from IFD0 of a JPEG's first "Exif" APP1 segment; 1 when there is no
// such tag or it is damaged.
int ExifOrientation(std::string_view head);

}  // namespace efx
