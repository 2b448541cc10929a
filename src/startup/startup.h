#pragma once
#include <string>

namespace efx {

// The working directory at start-up, always ending in "\"; never changes.
extern std::string StartDir;

// Defaults, start directory, last-file record, first load.
void StartUp();

}  // namespace efx
