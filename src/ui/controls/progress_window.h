#pragma once
// A small window over its owner, as Windows' own copy shows one: what is
// being done, a bar of how far it has come, the bytes, and a cancel button.
#include <windows.h>

#include <functional>

#include "system/work_progress.h"

namespace efx::ui {

inline constexpr wchar_t kProgressCaption[] = L"書込み";
inline constexpr wchar_t kProgressNotShown[] = L"進み具合を示すウィンドウを作れませんでした";

// Made once, owned by the application's window, and hidden after each use:
// under Wine the end of a top-level window waits 2 s on the desktop.
class ProgressWindow {
 public:
  // Shown, centred on over, with progress when given (else what is being
  // done alone); its cancel button sets progress.cancelled and calls
  // onCancel. AppError when the window cannot be made.
  static ProgressWindow& Show(HWND over, const wchar_t* doing, WorkProgress* progress,
                              std::function<void()> onCancel);
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Shows progress as it is now.
  void Update();
  void Hide();
  // As its cancel button does: Esc, pressed anywhere in the window.
  void PressCancel();

 private:
  ProgressWindow();
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Cancel();

  WorkProgress* progress_ = nullptr;
  std::function<void()> onCancel_;
  bool cancelled_ = false;
  HWND window_ = nullptr;
  HWND doing_ = nullptr;
  HWND bar_ = nullptr;
  HWND bytes_ = nullptr;
  HWND cancel_ = nullptr;
};

}  // namespace efx::ui
