/*
 * Puts a new window procedure in front of a control's own and keeps the replaced one in a window
 * property.
 */
#include "ui/controls/subclass.h"

namespace efx::ui {

// Use each layer name once per control; a repeat overwrites the saved procedure.
void Subclass(HWND control, const wchar_t* layer, WNDPROC proc) {
  LONG_PTR old = SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  SetPropW(control, layer, reinterpret_cast<HANDLE>(old));
}

LRESULT CallReplacedProc(const wchar_t* layer, HWND control, UINT message, WPARAM wParam,
                         LPARAM lParam) {
  auto old = reinterpret_cast<WNDPROC>(GetPropW(control, layer));
  LRESULT result = CallWindowProcW(old, control, message, wParam, lParam);
  if (message == WM_NCDESTROY) RemovePropW(control, layer);
  return result;
}

}  // namespace efx::ui
