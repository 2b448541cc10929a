#pragma once
// A take the teacher recorded for a sound row, kept with the set: a wave file
// in a folder "録音" beside the set file (beside the drill's folder while the
// set has no file of its own), which the row names relative to that place,
// so that saving, packing and applying carry it as any other file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/effect_set.h"

namespace efx {

// The folder's name, in code page 932.
std::string RecordingFolderName();

// Where a take for the row goes: the folder, a name from the set and the row
// ("セット3_正解音.wav", then "セット3_正解音-2.wav" ...) that names no file
// in either place the row's relative name may be found. Nothing is written.
struct RecordingPlace {
  std::string field;  // relative: "録音\セット3_正解音.wav"
  std::string path;   // absolute
};
RecordingPlace PlaceForRecording(int set, Field field);

// Writes the take (16-bit PCM mono at rate) as a new file, never over one
// that is there, and returns where; nothing when the folder or the file
// cannot be made (the disk full or read-only), with nothing left behind.
std::optional<RecordingPlace> SaveRecording(int set, Field field,
                                            std::span<const std::int16_t> samples, int rate);

}  // namespace efx
