#pragma once
// A picture file shown in a window: a bitmap as the system reads it, any
// other picture as applying the set will write it.
#include <windows.h>

#include <string>

namespace efx::ui {

// A DIB section the caller deletes; nothing when the file is no readable
// picture.
HBITMAP LoadPictureFile(const std::wstring& path);

}  // namespace efx::ui
