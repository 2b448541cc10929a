#pragma once
// An MP3 sound written as the wave file the drill program reads: 16-bit PCM
// at the sound's own rate and channels.
#include <string>

namespace efx {

// Fills destPath, replacing what stood there; false, leaving no file there,
// when the source cannot be decoded or the file cannot be written.
bool WriteWaveFrom(const std::string& source, const std::string& destPath);

}  // namespace efx
