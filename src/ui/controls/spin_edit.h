#pragma once
// The numeric spin edit: an edit box with up and down arrows.
#include <windows.h>

#include <string_view>

namespace efx::ui {

struct SpinEditSpec {
  int minimum = 1;
  int maximum = 20;
  int maxLength = 2;
};

// The whole number the text spells; no whole number counts as minimum.
// Leading blanks are skipped and "$" followed by hex digits is hexadecimal.
int SpinTextValue(std::string_view text, int minimum);

class SpinEdit {
 public:
  SpinEdit() = default;
  explicit SpinEdit(HWND edit) : edit_(edit) {}

  // Every change of its text reaches the parent as WM_COMMAND / EN_CHANGE
  // from id, like any edit box. The returned handle is the edit box: it alone
  // takes part in the parent's tab order, and WM_SETFONT goes to it.
  static SpinEdit Create(HWND parent, int id, RECT bounds, const SpinEditSpec& settings);

  HWND Handle() const { return edit_; }
  int Value() const;
  void SetValue(int value);

 private:
  HWND edit_ = nullptr;
};

}  // namespace efx::ui
