#pragma once
#include <string>
#include <string_view>

namespace efx {

// Where the file a field names is found: a relative path (the built-in
// defaults are bare names) belongs to StartDir, since the file dialogs move
// the working directory.
std::string FieldFilePath(std::string_view field);

// Copies the five files of set CurrentSet into StartDir under the fixed names
// the drill program reads. True when every row that names a file has it in
// effect; the window shows nothing either way, a run with no window tells it
// by its exit code.
bool ApplyCurrentSet();

}  // namespace efx
