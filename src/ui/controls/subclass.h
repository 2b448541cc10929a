#pragma once
// A control's own window procedure with ours in front of it. Each layer keeps
// the procedure it replaced under a name of its own, so layers stack.
#include <windows.h>

namespace efx::ui {

void Subclass(HWND control, const wchar_t* layer, WNDPROC proc);

// Runs the procedure that layer replaced; forgets it when the control goes.
LRESULT CallReplacedProc(const wchar_t* layer, HWND control, UINT message, WPARAM wParam,
                         LPARAM lParam);

}  // namespace efx::ui
