#pragma once
// What a media file is, told by its first bytes rather than its name. OS-free.
#include <cstddef>
#include <string_view>

namespace efx {

// Mp4, Asf, Flac and Ogg are containers of sounds the system's media
// framework decodes (AAC, WMA, FLAC, Vorbis).
enum class MediaKind { Other, Png, Jpeg, Gif, Mp3, Mp4, Asf, Flac, Ogg };

// Enough of a file's start for SniffMedia: an MP3's frames may begin after
// stray bytes or a tag anywhere in it.
inline constexpr std::size_t kSniffBytes = 64 * 1024;

// An ID3 tag ahead of the sound claims an MP3 even before a frame is seen,
// unless another sound's signature follows it.
MediaKind SniffMedia(std::string_view head);

bool IsConvertiblePicture(MediaKind kind);
// A sound the drill cannot play as it stands.
bool IsConvertibleSound(MediaKind kind);

// The size of the ID3v2 tag head begins with, footer included; 0 for none.
std::size_t Id3TagSize(std::string_view head);

}  // namespace efx
