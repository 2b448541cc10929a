#pragma once
// The one way a teacher's picture or sound becomes what the drill reads. The
// callers (applying a set, the previews) never look at a file's format.
#include <stop_token>
#include <string>

namespace efx {

enum class DrillMedia { Picture, Sound };

// Whether source, by its content, is a form the drill (and the system's own
// bitmap and wave readers) cannot read as it stands.
bool NeedsTurning(const std::string& source, DrillMedia media);

// Fills path, replacing what stood there, with source as the drill reads a
// file of this kind: a picture the drill cannot read becomes a bitmap, such a
// sound a wave file, chosen by content, not name; anything else is copied
// byte for byte with its attributes. False, leaving no file there, when the
// source cannot be read or turned or the file cannot be written, or when stop
// is requested while a sound is turned.
bool WriteDrillFile(const std::string& source, const std::string& path, DrillMedia media,
                    std::stop_token stop = {});

}  // namespace efx
