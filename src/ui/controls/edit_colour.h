#pragma once
// A text colour of its own for an edit box, which its parent draws it with.
#include <windows.h>

#include <optional>

namespace efx::ui {

// Nothing: the system's colour again. The box is redrawn.
void SetEditTextColour(HWND edit, std::optional<COLORREF> colour);
std::optional<COLORREF> EditTextColour(HWND edit);

// For WM_CTLCOLOREDIT of the box's parent, after the default handling.
void ApplyEditTextColour(HWND edit, HDC dc);

}  // namespace efx::ui
