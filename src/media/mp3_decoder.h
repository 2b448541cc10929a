#pragma once
// MPEG layer III frames decoded to 16-bit PCM by the system's audio
// compression manager and its MP3 codec. msacm32 is loaded on first use.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "media/chunk_conversion.h"
#include "media/mp3_frames.h"

namespace efx {

class Mp3Decoder {
 public:
  // Nothing when the system has no decoder for frames like first.
  static std::unique_ptr<Mp3Decoder> Open(const Mp3Header& first);
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Gives the PCM bytes of frames to sink as they come; false when the
  // codec or the sink fails (ConvertInChunks).
  bool Decode(std::string_view frames, const std::function<bool(std::string_view)>& sink);

 private:
  struct Stream;
  explicit Mp3Decoder(std::unique_ptr<Stream> stream);
  std::optional<ChunkResult> Convert(std::string_view chunk, ChunkCall call);
  std::unique_ptr<Stream> stream_;
};

}  // namespace efx
