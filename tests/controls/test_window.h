#pragma once
// A real top-level window for the control tests; it records the change
// notifications its children send.
#include <windows.h>

#include <string>
#include <vector>

namespace efx::test {

struct ChangeEvent {
  int id;
  std::string text;
};

// One shown window serves every test: under Wine without a window manager,
// hiding or destroying a shown top-level window takes two seconds.
class TestWindow {
 public:
  static TestWindow& Shared();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Handle() const { return window_; }
  // A plain edit box that can take the focus away from the control under test.
  HWND Other() const { return other_; }
  std::vector<ChangeEvent>& Changes() { return changes_; }

 private:
  TestWindow();
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  HWND other_ = nullptr;
  std::vector<ChangeEvent> changes_;
};

std::string WindowTextA(HWND window);

}  // namespace efx::test
