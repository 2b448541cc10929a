#pragma once
// Sounds the system's media framework decodes (AAC in MP4, WMA, FLAC, ...)
// written as 16-bit PCM waves. mfplat, mfreadwrite and ole32 are loaded on
// first use.
#include <stop_token>
#include <string>

namespace efx {

// Fills destPath, replacing what stood there, with source at its own rate and
// channels; false, leaving no file there, when the system cannot decode it,
// the file cannot be written or stop is requested.
//
// The framework is started for this one conversion, on a thread of its own,
// and shut down before this returns, its own threads ended: one of them still
// running as the process ends can bring the process down under Wine.
bool WriteWaveByMediaFoundation(const std::string& source, const std::string& destPath,
                                std::stop_token stop = {});

}  // namespace efx
