#pragma once
// Paths the system gives as Unicode (file dialogs, dropped files, the
// temporary folder) turned into the ANSI bytes every other part works with.
#include <string>

namespace efx {

// The path in the ANSI code page, in its short form where the code page
// cannot spell it.
std::string AnsiPath(const std::wstring& path);

}  // namespace efx
