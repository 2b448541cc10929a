#pragma once
// A PNG, JPEG or GIF picture written as the 24-bit bitmap file the drill
// program reads: upright as its Exif Orientation says, reduced to fit inside
// the primary screen when it is larger (the drill shows no more), its
// transparent parts on white.
#include <string>

namespace efx {

// Fills destPath, replacing what stood there; false, leaving no file there,
// when the source cannot be decoded (or is too large to) or the file cannot
// be written.
bool WriteBitmapFrom(const std::string& source, const std::string& destPath);

}  // namespace efx
