#pragma once
// Edit boxes select their whole text when they get the focus, except through
// a mouse click into the box itself.
#include <windows.h>

namespace efx::ui {

void SelectAllOnFocus(HWND edit);

}  // namespace efx::ui
