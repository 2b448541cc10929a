#pragma once
// The up and down arrows of the spin edit: a child window inside the edit box
// that steps it on release and while held.
#include <windows.h>

namespace efx::ui {

// Steps the edit by delta (+1 up, -1 down).
using SpinStepFn = void (*)(HWND edit, int delta);

// One timer: the first repeat after 400 ms, then every 100 ms.
inline constexpr UINT_PTR kSpinRepeatTimer = 1;
inline constexpr UINT kSpinFirstRepeatMs = 400;
inline constexpr UINT kSpinRepeatMs = 100;
inline constexpr int kSpinArrowsWidth = 15;

// Fills the right end of edit's client area.
HWND CreateSpinArrows(HWND edit, SpinStepFn step);

}  // namespace efx::ui
