#pragma once
// A raised frame around a picture, no caption. It never takes the keyboard
// focus; a click reaches the parent as WM_COMMAND / BN_CLICKED from its id.
#include <windows.h>

namespace efx::ui {

// glyph: a bitmap resource of the program; its bottom-left pixel's colour is
// drawn transparent. name: the window text, never drawn, by which a screen
// reader names the button.
HWND CreateGlyphButton(HWND parent, int id, RECT bounds, int glyph, const wchar_t* name);

}  // namespace efx::ui
