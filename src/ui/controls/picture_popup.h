#pragma once
// A picture at full size in a simple popup window, closed by its close box
// or the Escape key; reduced to fit when the screen's work area is smaller.
#include <windows.h>

#include <string>

namespace efx::ui {

inline constexpr wchar_t kPicturePopupClass[] = L"EfxPicturePopup";

// Takes its own copy of the picture from path; nothing when it cannot be read.
HWND ShowPictureFullSize(HWND owner, const std::wstring& path);

}  // namespace efx::ui
