#pragma once
// Start-up (defaults, start folder, last-file record, first load) and what a
// confirmed quit records.
#include "model/start_dir.h"

namespace efx {

// Defaults, start directory, last-file record, first load.
void StartUp();

}  // namespace efx
