#pragma once

namespace efx {

// Copies the five files of set CurrentSet into StartDir under the fixed names
// the drill program reads. Reports nothing.
void ApplyCurrentSet();

}  // namespace efx
