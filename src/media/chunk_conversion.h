#pragma once
// Driving a stream converter (the audio compression manager's) through its
// input chunk by chunk, by the converter's documented contract. OS-free.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace efx {

// Aligned: only whole blocks are taken. Partial: what there is, for when too
// little is left for a block. End: the last input; the converter gives what
// it still holds.
enum class ChunkCall { Aligned, Partial, End };

struct ChunkResult {
  std::size_t used;         // of the chunk; the rest is given again
  std::string_view output;  // valid until the next call
};

// Nothing when the converter fails.
using ChunkConverter = std::function<std::optional<ChunkResult>(std::string_view, ChunkCall)>;

// Gives the converted input to sink as it comes. False when the converter
// fails, stops taking and giving before the end, or the sink refuses.
bool ConvertInChunks(std::string_view input, std::size_t chunkBytes, const ChunkConverter& convert,
                     const std::function<bool(std::string_view)>& sink);

}  // namespace efx
