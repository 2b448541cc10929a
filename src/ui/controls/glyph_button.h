#pragma once
// A raised frame around a picture, no caption. It never takes the keyboard
// focus; a click reaches the parent as WM_COMMAND / BN_CLICKED from its id.
#include <windows.h>

namespace efx::ui {

// glyph: a bitmap resource of the program; its bottom-left pixel's colour is
// drawn transparent.
HWND CreateGlyphButton(HWND parent, int id, RECT bounds, int glyph);

}  // namespace efx::ui
