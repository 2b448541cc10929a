#pragma once
// Sounds the system's media framework decodes (AAC in MP4, WMA, FLAC, ...)
// written as 16-bit PCM waves. mfplat, mfreadwrite and ole32 are loaded on
// first use.
#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

struct IMFSourceReader;

namespace efx {

// Under Wine the framework's opening of some damaged WMA and Ogg files never
// returns, and a share that stops answering holds its reads for the
// network's time-out.
inline constexpr std::chrono::milliseconds kFrameworkSilenceLimit = std::chrono::seconds(10);

// Fills destPath, replacing what stood there, with source at its own rate and
// channels; false, leaving no file there, when the system cannot decode it,
// the file cannot be written or stop is requested.
//
// The framework is started for this one conversion, on a thread of its own,
// and shut down before this returns (see FrameworkThreads for the end of the
// process). A conversion of which the framework says nothing for the
// silence limit, its opening or a read, is given up: its thread is left to
// end, if ever, and writes nothing more.
bool WriteWaveByMediaFoundation(const std::string& source, const std::string& destPath,
                                std::stop_token stop = {},
                                std::chrono::milliseconds silenceLimit = kFrameworkSilenceLimit);

// The first sound stream of an open reader written so, on a thread where the
// framework is started. A new format the reader announces is taken while no
// sound is written yet, and fails the conversion after. progress, when given,
// is told of each sample and of the end, and stops the conversion by false.
bool WriteWaveFromReader(IMFSourceReader* reader, const std::string& destPath,
                         std::stop_token stop = {}, const std::function<bool()>& progress = {});

// Runs work on a thread of its own with COM and the framework started there,
// and shuts both down after it, as each conversion does; false when they
// cannot be started or work fails.
bool WithMediaFoundation(const std::function<bool()>& work);

}  // namespace efx
