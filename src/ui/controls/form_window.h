#pragma once
// The main window's frame: resizable, its controls never move, and scroll
// bars appear when it is made smaller than the area the controls cover.
// It remembers the focused control while inactive.
#include <windows.h>

#include <functional>
#include <span>

namespace efx::ui {

// WM_COMMAND's notification code for a shortcut key.
inline constexpr int kShortcutCode = 1;

struct FormSpec {
  const wchar_t* caption;
  RECT outer;  // left, top, right, bottom on the screen
  HFONT font;
  HWND owner;
  int icon;  // resource id
};

class FormWindow {
 public:
  std::function<void(int id, int code)> onCommand;
  std::function<void()> onDestroy;
  // The caption's close button or Alt+F4; false keeps the window.
  std::function<bool()> onClose;
  // F1 on the window or any of its controls.
  std::function<void()> onHelp;
  // Files dropped from Explorer; set before Create, so that the window accepts them.
  std::function<void(HDROP)> onDropFiles;

  FormWindow() = default;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;
  ~FormWindow();

  void Create(const FormSpec& settings);
  HWND Handle() const { return window_; }
  // Call when every control is in place: their area is the scroll range.
  void ControlsPlaced();
  void Show(HWND firstFocus);
  // Keys that work wherever the focus is in the window: each reaches
  // onCommand with its command and kShortcutCode.
  void SetShortcuts(std::span<const ACCEL> keys);

 private:
  friend bool HandleFormKeys(HWND form, MSG& msg);
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void UpdateScrollBars();
  void Scroll(int bar, int request);

  HWND window_ = nullptr;
  SIZE extent_{};
  POINT offset_{};
  HWND lastFocus_ = nullptr;
  HFONT font_ = nullptr;
  HACCEL shortcuts_ = nullptr;
};

// The form's keyboard, for its message loop: the shortcut keys, then the
// dialog keys (Tab, Enter, Space). True when msg has been used.
bool HandleFormKeys(HWND form, MSG& msg);

}  // namespace efx::ui
