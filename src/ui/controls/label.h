#pragma once
// Static text whose size follows its text in its font.
#include <windows.h>

#include <optional>

namespace efx::ui {

HWND CreateLabel(HWND parent, int id, POINT at, const wchar_t* text, HFONT font,
                 std::optional<COLORREF> background);

// For WM_CTLCOLORSTATIC of a label's parent: the label's own background, or
// nullptr when it has none.
HBRUSH LabelBackground(HWND label, HDC dc);

}  // namespace efx::ui
