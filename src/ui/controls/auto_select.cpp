/*
 * Puts a layer over an edit box's window procedure that selects the whole text on WM_SETFOCUS,
 * unless a click into the box brought the focus.
 */
#include "ui/controls/auto_select.h"

#include "ui/controls/error_report.h"
#include "ui/controls/subclass.h"

namespace efx::ui {
namespace {

constexpr wchar_t kLayer[] = L"efx.autoselect.proc";

bool ClickedIntoSelf(HWND edit) {
  // GetKeyState is negative while the button is down.
  if (GetKeyState(VK_LBUTTON) >= 0) return false;
  POINT at;
  GetCursorPos(&at);
  return WindowFromPoint(at) == edit;
}

LRESULT CALLBACK AutoSelectProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // The box handles the message first, so that its own focus handling cannot undo the selection.
  LRESULT result = CallReplacedProc(kLayer, edit, message, wParam, lParam);
  if (message == WM_SETFOCUS) {
    Guarded(
        [&]() -> LRESULT {
          if (!ClickedIntoSelf(edit)) SendMessageW(edit, EM_SETSEL, 0, -1);
          return 0;
        },
        0);
  }
  return result;
}

}  // namespace

void SelectAllOnFocus(HWND edit) {
  Subclass(edit, kLayer, AutoSelectProc);
}

}  // namespace efx::ui
