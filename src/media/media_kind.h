#pragma once
// What a media file is, told by its first bytes rather than its name. OS-free.
#include <cstddef>
#include <string_view>

namespace efx {

enum class MediaKind { Other, Png, Jpeg, Gif, Mp3 };

// Enough of a file's start for SniffMedia.
inline constexpr std::size_t kSniffBytes = 10;

// An ID3 tag ahead of the sound claims an MP3 even before a frame is seen.
MediaKind SniffMedia(std::string_view head);

bool IsConvertiblePicture(MediaKind kind);

// The size of the ID3v2 tag head begins with, footer included; 0 for none.
std::size_t Id3TagSize(std::string_view head);

}  // namespace efx
