// Holds Wine's desktop open for a whole test run. Started first, with no
// output pipe of a test to inherit: otherwise the desktop process is started
// by a test, inherits its output pipe, and ctest waits for it to close.
#include <windows.h>

int main() {
  // A window, never shown, is what keeps the desktop in use.
  CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
