/*
 * Holds the process's single application window and runs the message loop for a form.
 * InitApplication has to come before ApplicationWindow, which gives null until then.
 */
#include "ui/controls/application.h"

#include "ui/controls/error_report.h"
#include "ui/controls/form_window.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kApplicationClass[] = L"EfxApplication";
HWND applicationWindow = nullptr;

// Zero-sized and visible, as the window that gets the task-bar button.
HWND CreateApplicationWindow(const std::wstring& title) {
  RegisterClassOnce(kApplicationClass, DefWindowProcW, nullptr);
  int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  HWND window =
      CreateWindowExW(0, kApplicationClass, title.c_str(),
                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, x, y,
                      0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Shown without being activated, so the focus stays where it is.
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

}  // namespace

HWND InitApplication(const std::wstring& title) {
  SetApplicationTitle(title);
  // A second call keeps the window and its caption; only the stored title changes.
  if (!applicationWindow) applicationWindow = CreateApplicationWindow(title);
  return applicationWindow;
}

HWND ApplicationWindow() {
  return applicationWindow;
}

int RunMessageLoop(HWND form) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // A message the form took as a key goes no further, or a control would act on it as well.
    if (HandleFormKeys(form, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The loop ended on WM_QUIT, whose wParam is the exit code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

}  // namespace efx::ui
