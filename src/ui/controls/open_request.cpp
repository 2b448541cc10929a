#include "ui/controls/open_request.h"

namespace efx::ui {
namespace {

constexpr wchar_t kOldProcProp[] = L"efx.openrequest.proc";
constexpr LPARAM kKeyWasDown = 1 << 30;

// One request per press, however long the key is held.
bool IsOpenKey(UINT message, WPARAM key, LPARAM flags) {
  return message == WM_KEYDOWN && key == kOpenKey && !(flags & kKeyWasDown);
}

// The box does its own work first: a double-click selects a word, as ever.
LRESULT CALLBACK OpenRequestProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(edit, kOldProcProp));
  LRESULT result = CallWindowProcW(old, edit, message, wParam, lParam);
  if (message == WM_LBUTTONDBLCLK || IsOpenKey(message, wParam, lParam)) {
    SendMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), kOpenRequest),
                 reinterpret_cast<LPARAM>(edit));
  } else if (message == WM_NCDESTROY) {
    RemovePropW(edit, kOldProcProp);
  }
  return result;
}

}  // namespace

void RequestOpenOnDoubleClick(HWND edit) {
  LONG_PTR old = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OpenRequestProc));
  SetPropW(edit, kOldProcProp, reinterpret_cast<HANDLE>(old));
}

}  // namespace efx::ui
