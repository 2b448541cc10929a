/*
 * Builds the parent window for the control tests, with a plain edit box beside the control, and
 * logs change notifications in the order they arrive. Shared creates it on first use and returns
 * the same one from then on, so tests must clear the log themselves.
 */
#include "controls/test_window.h"

namespace efx::test {
namespace {

constexpr wchar_t kClassName[] = L"EfxControlsTestWindow";
constexpr int kOtherId = 900;

void RegisterTestClass() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);
}

}  // namespace

TestWindow::TestWindow() {
  RegisterTestClass();
  window_ = CreateWindowExW(0, kClassName, L"controls test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Proc finds the object through the user data, so this is set before Proc replaces the default
  // procedure that served during creation.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
  other_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 100, 10,
                           100, 24, window_, reinterpret_cast<HMENU>(INT_PTR{kOtherId}),
                           GetModuleHandleW(nullptr), nullptr);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

TestWindow& TestWindow::Shared() {
  static TestWindow window;
  return window;
}

LRESULT CALLBACK TestWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) != kOtherId) {
    // The text is read at once, while the sender waits, so the event keeps the text of that
    // moment.
    self->changes_.push_back({LOWORD(wParam), WindowTextA(reinterpret_cast<HWND>(lParam))});
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::string WindowTextA(HWND window) {
  // The extra place is for the terminating null, which the resize then cuts off.
  std::string text(GetWindowTextLengthA(window) + 1, '\0');
  text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
  return text;
}

}  // namespace efx::test
