#pragma once
// The lines of a set file saved as UTF-8 or UTF-16 (Notepad) turned into the
// code-page-932 fields the rest of the program works with.
#include "model/effect_set.h"
#include "model/set_file_encoding.h"

namespace efx {

// Each line into its field, as the file dialogs turn a chosen name: a path
// the code page cannot spell becomes its short form where the file has one
// (found where applying looks for it: a relative one in StartDir), or else
// keeps "?" for what cannot be spelled, so that it names no file. A set's
// name keeps "?" likewise.
void StoreUnicodeLines(const WideLines& lines, SetTableArray& table);

}  // namespace efx
