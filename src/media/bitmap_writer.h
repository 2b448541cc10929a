#pragma once
// A PNG, JPEG or GIF picture written as the 24-bit bitmap file the drill
// program reads: the picture's own size, its transparent parts on white.
#include <string>

namespace efx {

// Fills destPath, replacing what stood there; false, leaving no file there,
// when the source cannot be decoded or the file cannot be written.
bool WriteBitmapFrom(const std::string& source, const std::string& destPath);

}  // namespace efx
