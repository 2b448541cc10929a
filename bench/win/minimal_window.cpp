// The yardstick for efxtune's start-up: one empty window and a message loop.
#include <windows.h>

namespace {

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    // Makes GetMessageW return 0, which ends the loop; without it the process would live on after
    // its window closed.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = L"MinimalWindow";
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"minimal window", WS_OVERLAPPEDWINDOW, 5, 12,
                                573, 435, nullptr, nullptr, instance, nullptr);
  // The window style doesn't include WS_VISIBLE, so the window stays hidden until this call.
  ShowWindow(window, SW_SHOW);
  MSG msg;
  // GetMessageW returns -1 on an error, which a test for nonzero would take for a message.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
