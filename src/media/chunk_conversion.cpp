#include "media/chunk_conversion.h"

#include <algorithm>

namespace efx {

// A chunk the converter neither takes of nor gives for holds less than a
// block for it: it goes again as a partial one, after which whole blocks are
// asked for again. A partial chunk that moves nothing either is a converter
// that is stuck: failing keeps a shortened wave from passing for the sound.
bool ConvertInChunks(std::string_view input, std::size_t chunkBytes, const ChunkConverter& convert,
                     const std::function<bool(std::string_view)>& sink) {
  std::size_t at = 0;
  bool partial = false;
  for (;;) {
    const std::string_view chunk = input.substr(at, chunkBytes);
    const bool end = at + chunk.size() == input.size();
    const ChunkCall call = end ? ChunkCall::End : partial ? ChunkCall::Partial : ChunkCall::Aligned;
    const std::optional<ChunkResult> result = convert(chunk, call);
    // Some converters refuse an empty end of stream; the input before it counts.
    if (!result) return end && chunk.empty();
    if (!result->output.empty() && !sink(result->output)) return false;
    at += std::min(result->used, chunk.size());
    if (result->used > 0 || !result->output.empty()) {
      partial = false;
    } else if (end || partial) {
      return end;
    } else {
      partial = true;
    }
  }
}

}  // namespace efx
