#pragma once
// The box that refuses a file plainly no set file, before it is loaded.
#include <windows.h>

#include <string>

namespace efx::ui {

// The box for a file at path that plainly is no set file
// (IsPlainlyNotASetFile, asked where its read may be walked away from);
// nothing is loaded then and nothing changes.
void ReportNotASetFile(HWND owner, const std::string& path);

}  // namespace efx::ui
