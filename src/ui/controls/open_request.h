#pragma once
// Edit boxes that name a file and ask for it to be opened: a double-click, or
// F4 with the focus in the box, reaches the parent as the box's other
// notifications do, in WM_COMMAND with the box's id and kOpenRequest.
#include <windows.h>

namespace efx::ui {

// Clear of every notification code an edit box sends by itself.
inline constexpr WORD kOpenRequest = 0x7E01;
// As F4 opens what a combo box or an address bar offers.
inline constexpr WORD kOpenKey = VK_F4;

void RequestOpenOnDoubleClick(HWND edit);

}  // namespace efx::ui
