#pragma once
// The message dialog of the warning type: warning icon, the buttons "OK"
// (default) and "ｷｬﾝｾﾙ" (Esc), centred on the screen.
#include <windows.h>

namespace efx::ui {

// True only when the user answers "OK"; Esc and closing the box count as
// "ｷｬﾝｾﾙ".
bool ConfirmWarning(HWND owner, const wchar_t* caption, const wchar_t* text);

}  // namespace efx::ui
