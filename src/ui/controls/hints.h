#pragma once
// Hints: a small window with a control's hint text, shown when the mouse
// rests on that control. Only controls given a hint have one.
#include <windows.h>

#include <string>

namespace efx::ui {

struct HintSettings {
  COLORREF color;
  UINT pauseMs;             // before the first hint
  UINT shortPauseMs = 50;   // moving from one hinted control to another
  UINT hidePauseMs = 2500;  // how long a hint stays
  HFONT font = nullptr;
};

// Switches the hints of this thread's windows on.
void EnableHints(const HintSettings& settings);
void SetHint(HWND control, std::wstring text);
void RemoveHint(HWND control);
// The hint window; its text is the hint it shows.
HWND HintWindow();

}  // namespace efx::ui
