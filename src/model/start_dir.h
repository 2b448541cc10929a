#pragma once
// The folder the drill reads its five files from: the process's working
// directory at start-up. Start-up sets it; the model only reads it.
#include <string>

namespace efx {

// Always ends in "\"; never changes after start-up.
extern std::string StartDir;

}  // namespace efx
