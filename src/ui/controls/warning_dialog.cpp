/*
 * Shows the system's OK/Cancel warning box with fixed button labels, centred on the main screen.
 * ConfirmWarning sets a hook for its own thread and opens the box; OnActivation changes the box as
 * it is first activated and then removes the hook.
 */
#include "ui/controls/warning_dialog.h"

#include <string_view>

namespace efx::ui {
namespace {

// The system's message box labels its buttons in its own words; a hook on
// this thread, alive only while our box opens, relabels and places it.
thread_local HHOOK activationHook = nullptr;

bool IsDialogWindow(HWND window) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  return std::wstring_view(className) == L"#32770";
}

void CentreOnScreen(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Unhook() {
  if (activationHook) UnhookWindowsHookEx(activationHook);
  activationHook = nullptr;
}

LRESULT CALLBACK OnActivation(int code, WPARAM wParam, LPARAM lParam) {
  // Unhook clears the variable, so the handle is kept for CallNextHookEx.
  HHOOK hook = activationHook;
  // Other windows activated on this thread are passed over, and the hook stays until the dialog
  // comes.
  if (code == HCBT_ACTIVATE && IsDialogWindow(reinterpret_cast<HWND>(wParam))) {
    HWND box = reinterpret_cast<HWND>(wParam);
    SetDlgItemTextW(box, IDOK, L"OK");
    SetDlgItemTextW(box, IDCANCEL, L"ｷｬﾝｾﾙ");
    CentreOnScreen(box);
    Unhook();
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

bool ConfirmWarning(HWND owner, const wchar_t* caption, const wchar_t* text) {
  activationHook = SetWindowsHookExW(WH_CBT, OnActivation, nullptr, GetCurrentThreadId());
  int answer = MessageBoxW(owner, text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON1);
  // Covers a box that never opened; otherwise the hook is already gone and this does nothing.
  Unhook();
  return answer == IDOK;
}

}  // namespace efx::ui
