#include "ui/controls/open_request.h"

#include "ui/controls/subclass.h"

namespace efx::ui {
namespace {

constexpr wchar_t kLayer[] = L"efx.openrequest.proc";
constexpr LPARAM kKeyWasDown = 1 << 30;

// One request per press, however long the key is held.
bool IsOpenKey(UINT message, WPARAM key, LPARAM flags) {
  return message == WM_KEYDOWN && key == kOpenKey && !(flags & kKeyWasDown);
}

// The box does its own work first: a double-click selects a word, as ever.
LRESULT CALLBACK OpenRequestProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CallReplacedProc(kLayer, edit, message, wParam, lParam);
  if (message == WM_LBUTTONDBLCLK || IsOpenKey(message, wParam, lParam)) {
    SendMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), kOpenRequest),
                 reinterpret_cast<LPARAM>(edit));
  }
  return result;
}

}  // namespace

void RequestOpenOnDoubleClick(HWND edit) {
  Subclass(edit, kLayer, OpenRequestProc);
}

}  // namespace efx::ui
