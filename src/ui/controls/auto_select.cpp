#include "ui/controls/auto_select.h"

#include "ui/controls/error_report.h"

namespace efx::ui {
namespace {

constexpr wchar_t kOldProcProp[] = L"efx.autoselect.proc";

bool ClickedIntoSelf(HWND edit) {
  if (GetKeyState(VK_LBUTTON) >= 0) return false;
  POINT at;
  GetCursorPos(&at);
  return WindowFromPoint(at) == edit;
}

LRESULT CALLBACK AutoSelectProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(edit, kOldProcProp));
  LRESULT result = CallWindowProcW(old, edit, message, wParam, lParam);
  if (message == WM_SETFOCUS) {
    Guarded(
        [&]() -> LRESULT {
          if (!ClickedIntoSelf(edit)) SendMessageW(edit, EM_SETSEL, 0, -1);
          return 0;
        },
        0);
  } else if (message == WM_NCDESTROY) {
    RemovePropW(edit, kOldProcProp);
  }
  return result;
}

}  // namespace

void SelectAllOnFocus(HWND edit) {
  LONG_PTR old = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AutoSelectProc));
  SetPropW(edit, kOldProcProp, reinterpret_cast<HANDLE>(old));
}

}  // namespace efx::ui
