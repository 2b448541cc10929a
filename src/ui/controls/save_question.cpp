// The save question: the system's three-button box, its buttons relabelled.
#include "ui/controls/save_question.h"

#include <string_view>

namespace efx::ui {
namespace {

// Alive only while our box opens, on this thread.
thread_local HHOOK activationHook = nullptr;

// Runs from the hook once the labels are set and again after the box closes; clearing the handle
// makes the second call do nothing.
void Unhook() {
  if (activationHook) UnhookWindowsHookEx(activationHook);
  activationHook = nullptr;
}

LRESULT CALLBACK OnActivation(int code, WPARAM wParam, LPARAM lParam) {
  // Copied first because Unhook clears the variable before CallNextHookEx needs it.
  HHOOK hook = activationHook;
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    wchar_t className[16] = {};
    GetClassNameW(box, className, 16);
    // The class of system dialogs. Another window activated first leaves the hook waiting for the
    // box.
    if (std::wstring_view(className) == L"#32770") {
      SetDlgItemTextW(box, IDYES, L"保存する");
      SetDlgItemTextW(box, IDNO, L"保存しない");
      SetDlgItemTextW(box, IDCANCEL, L"キャンセル");
      Unhook();
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

SaveAnswer AskToSave(HWND owner, const wchar_t* caption, const wchar_t* text) {
  activationHook = SetWindowsHookExW(WH_CBT, OnActivation, nullptr, GetCurrentThreadId());
  const int answer =
      MessageBoxW(owner, text, caption, MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1);
  Unhook();
  if (answer == IDYES) return SaveAnswer::Save;
  if (answer == IDNO) return SaveAnswer::DontSave;
  // Also reached when MessageBoxW returns 0 because no box could be made, so a failure never
  // counts as an answer.
  return SaveAnswer::Cancel;
}

}  // namespace efx::ui
