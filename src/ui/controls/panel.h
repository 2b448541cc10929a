#pragma once
// A raised panel without caption. It is a container for the keyboard
// (WS_EX_CONTROLPARENT) and passes its children's notifications up.
#include <windows.h>

namespace efx::ui {

HWND CreatePanel(HWND parent, int id, RECT bounds);

// Shared by the panel and the main window: commands go to the form, labels
// get their own background, edit boxes their own text colour.
bool RelayToForm(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace efx::ui
