#pragma once
#include "model/apply_outcome.h"
#include "model/field_file.h"

namespace efx {

// Copies the five files of set CurrentSet into StartDir under the fixed names
// the drill program reads. True when every row that names a file has it in
// effect; the window shows nothing either way, a run with no window tells it
// by its exit code.
bool ApplyCurrentSet();

// The same, naming each row that kept its old file and why.
ApplyOutcome ApplyCurrentSetTelling();

}  // namespace efx
