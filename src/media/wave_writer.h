#pragma once
// A sound the drill cannot play as it stands (MP3, or what the system's media
// framework decodes) written as the wave file the drill program reads.
#include <stop_token>
#include <string>

#include "media/media_kind.h"

namespace efx {

// Fills destPath, replacing what stood there; false, leaving no file there,
// when the source cannot be decoded, the file cannot be written or stop is
// requested. kind is the source's, as sniffed.
bool WriteWaveFrom(const std::string& source, MediaKind kind, const std::string& destPath,
                   std::stop_token stop = {});

// The MP3 path alone, through the audio compression manager.
bool WriteWaveFromMp3(const std::string& source, const std::string& destPath,
                      std::stop_token stop = {});

}  // namespace efx
