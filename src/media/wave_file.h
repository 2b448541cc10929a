#pragma once
// The wave file the drill program reads: 16-bit PCM at the sound's own rate
// and channels, written as the sound is decoded.
#include <cstdint>
#include <string>
#include <string_view>

#include "media/media_file.h"

namespace efx {

struct PcmFormat {
  int sampleRate;
  int channels;
};

class WaveFile {
 public:
  // Replaces what stood at path; nothing is left there unless Finish succeeds.
  WaveFile(const std::string& path, PcmFormat format);
  bool IsOpen() const { return started_; }
  // False when the disk refuses it or the sound outgrows what a wave holds.
  bool Append(std::string_view pcm);
  std::uint64_t DataBytes() const { return dataBytes_; }
  std::uint32_t BlockAlign() const;
  // False, removing the file, when no sound was written or it cannot be closed.
  bool Finish();

 private:
  OutputFile file_;
  PcmFormat format_;
  bool started_;
  std::uint64_t dataBytes_ = 0;
};

}  // namespace efx
