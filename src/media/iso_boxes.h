#pragma once
// The top-level boxes of an ISO media file (MP4, m4a). OS-free.
#include <cstdint>
#include <functional>
#include <string>

namespace efx {

// Up to 16 bytes of the file at offset; fewer at its end or on a read error.
using BoxHeaderAt = std::function<std::string(std::uint64_t offset)>;

// Whether the boxes lie whole, one after the other, within fileSize and one of
// them is the "moov" box that describes the sound. A file cut short fails it.
bool IsoBoxesWhole(std::uint64_t fileSize, const BoxHeaderAt& headerAt);

}  // namespace efx
