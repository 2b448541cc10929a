#pragma once
// The opening structures of the containers the media framework is given,
// checked first: Wine's parsers can wait for ever on one that is broken, and
// none of such a file would play anyway. OS-free.
#include <cstdint>
#include <functional>
#include <string>

#include "media/media_kind.h"

namespace efx {

// Up to count bytes of the file at offset; fewer at its end or on a read error.
using BytesAt = std::function<std::string(std::uint64_t offset, std::size_t count)>;

// MP4: its boxes lie whole (IsoBoxesWhole). ASF: the objects of its header
// lie whole, as many as it says, one after the other within it and the file,
// and the data object follows. Ogg: its first pages lie whole, each followed
// by another or by the file's end. Any other kind passes.
bool ContainerHeadWhole(MediaKind kind, std::uint64_t fileSize, const BytesAt& at);

}  // namespace efx
