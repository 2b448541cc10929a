#pragma once
// The box that refuses a file plainly no set file, before it is loaded.
#include <windows.h>

#include <string>

namespace efx::ui {

// True, having shown the box, when the file at path plainly is no set file;
// nothing is loaded then and nothing changes.
bool RefusedAsNoSetFile(HWND owner, const std::string& path);

}  // namespace efx::ui
