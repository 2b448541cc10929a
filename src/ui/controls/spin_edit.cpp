/*
 * Turns a plain edit box into a numeric one by putting SpinEditProc in front of its own procedure.
 * Arrow keys and the child arrows both go through StepSpin, which reads the text as a number, adds
 * the step, clamps it and writes it back; leaving the box clamps what was typed. The text is the
 * only store of the value, while limits and the replaced procedure live in a SpinState attached to
 * the window as a property. SpinEdit itself is just a handle, free to copy, and owns nothing.
 */
#include "ui/controls/spin_edit.h"

#include "ui/controls/spin_arrows.h"

#include <cstdint>
#include <optional>
#include <string>

namespace efx::ui {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits only up to the end of text; nothing when a character is no digit of
// base or the number leaves the range of int.
std::optional<std::int64_t> ReadMagnitude(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : digits) {
    int digit = DigitValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    magnitude = magnitude * base + digit;
    // Checked after each digit, so the 64-bit product cannot overflow however long the text is.
    // The extra 1 lets through 2147483648, which is valid after a minus sign.
    if (magnitude > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  return magnitude;
}

constexpr wchar_t kStateProp[] = L"EfxSpinEdit";

struct SpinState {
  SpinEditSpec settings;
  WNDPROC editProc;
  // True only while the edit's own button-down handling runs, during which the focus may arrive.
  bool clickingIntoBox = false;
};

SpinState* StateOf(HWND edit) {
  return static_cast<SpinState*>(GetPropW(edit, kStateProp));
}

std::string TextOf(HWND edit) {
  std::string text(GetWindowTextLengthA(edit) + 1, '\0');
  // The buffer has room for the closing null; resizing to the count copied drops it again.
  text.resize(GetWindowTextA(edit, text.data(), static_cast<int>(text.size())));
  return text;
}

int Clamp(std::int64_t value, const SpinEditSpec& settings) {
  if (value < settings.minimum) return settings.minimum;
  if (value > settings.maximum) return settings.maximum;
  return static_cast<int>(value);
}

void StepSpin(HWND edit, int delta) {
  SpinEdit spin(edit);
  const SpinEditSpec& settings = StateOf(edit)->settings;
  // The sum is made in 64 bits, so a step from the largest int cannot overflow before it is
  // clamped. With a maximum of 20, a step up from 20 stays at 20.
  spin.SetValue(Clamp(std::int64_t{spin.Value()} + delta, settings));
}

wchar_t DecimalSeparator() {
  wchar_t separator[4] = L".";
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4);
  return separator[0];
}

bool IsAcceptedChar(wchar_t c) {
  if (c >= L'0' && c <= L'9') return true;
  if (c == L'+' || c == L'-' || c == DecimalSeparator()) return true;
  // Control characters pass, so Backspace and the clipboard keys still work; Enter is refused.
  return c < L' ' && c != L'\r';
}

// A full box refuses a typed character itself, but Wine's edit box still
// reports a change of its text then.
bool IsBoxFull(HWND edit, const SpinEditSpec& settings) {
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Selected characters will be replaced and so do not count: "12" with both digits selected and a
  // limit of 2 gives 0, and the box takes the character.
  return GetWindowTextLengthW(edit) - static_cast<int>(end - start) >= settings.maxLength;
}

void CorrectIntoRange(HWND edit, const SpinEditSpec& settings) {
  SpinEdit spin(edit);
  int value = spin.Value();
  // Text whose value is already in range is left as typed: "05" is not rewritten to "5".
  if (Clamp(value, settings) != value) spin.SetValue(Clamp(value, settings));
}

void ApplyArrowsMargin(HWND edit) {
  SendMessageW(edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, kSpinArrowsWidth));
}

LRESULT CALLBACK SpinEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  SpinState* state = StateOf(edit);
  // Read before the switch because WM_NCDESTROY deletes state and the last call below still needs
  // the procedure.
  WNDPROC editProc = state->editProc;
  switch (message) {
    case WM_CHAR:
      if (!IsAcceptedChar(static_cast<wchar_t>(wParam))) {
        MessageBeep(0);
        return 0;
      }
      // Control characters skip this test, or Backspace would fail in a full box.
      if (wParam >= L' ' && IsBoxFull(edit, state->settings)) return 0;
      break;
    case WM_KEYDOWN:
      if (wParam != VK_UP && wParam != VK_DOWN) break;
      StepSpin(edit, wParam == VK_UP ? +1 : -1);
      return 0;
    case WM_KILLFOCUS:
      CorrectIntoRange(edit, state->settings);
      break;
    case WM_SETFOCUS: {
      LRESULT result = CallWindowProcW(editProc, edit, message, wParam, lParam);
      // Focus by Tab or from code selects the whole text, ready to be typed over; a click keeps
      // the caret where the user put it.
      if (!state->clickingIntoBox) SendMessageW(edit, EM_SETSEL, 0, -1);
      return result;
    }
    case WM_LBUTTONDOWN: {
      state->clickingIntoBox = true;
      LRESULT result = CallWindowProcW(editProc, edit, message, wParam, lParam);
      state->clickingIntoBox = false;
      return result;
    }
    case WM_SETFONT: {
      LRESULT result = CallWindowProcW(editProc, edit, message, wParam, lParam);
      // The edit box may reset its margins for a new font, so the room for the arrows is set again
      // afterwards.
      ApplyArrowsMargin(edit);
      return result;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
      RemovePropW(edit, kStateProp);
      delete state;
      break;
  }
  return CallWindowProcW(editProc, edit, message, wParam, lParam);
}

}  // namespace

// The sign comes before the "$": " -$1F" loses its blank, then the minus, then switches to base 16
// and gives -31. Anything left over, even a trailing blank, makes the result minimum.
int SpinTextValue(std::string_view text, int minimum) {
  size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return minimum;
  text.remove_prefix(pos);
  bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  std::optional<std::int64_t> magnitude = ReadMagnitude(text, base);
  if (!magnitude) return minimum;
  std::int64_t value = negative ? -*magnitude : *magnitude;
  // Only an unsigned or plus-signed 2147483648 gets here; with a minus it is the smallest int.
  if (value > INT32_MAX) return minimum;
  return static_cast<int>(value);
}

SpinEdit SpinEdit::Create(HWND parent, int id, RECT bounds, const SpinEditSpec& settings) {
  // The first text comes with the window, so it raises no change event.
  HWND edit = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", std::to_wstring(settings.minimum).c_str(),
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL, bounds.left,
      bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(edit, EM_LIMITTEXT, settings.maxLength, 0);
  auto* state = new SpinState{settings, nullptr};
  SetPropW(edit, kStateProp, state);
  // The property must be in place before this line, since SpinEditProc looks up its state on every
  // message without a null check.
  state->editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SpinEditProc)));
  ApplyArrowsMargin(edit);
  CreateSpinArrows(edit, StepSpin);
  return SpinEdit(edit);
}

int SpinEdit::Value() const {
  SpinState* state = StateOf(edit_);
  // The 1 serves a box that has no spin state attached.
  return SpinTextValue(TextOf(edit_), state ? state->settings.minimum : 1);
}

// Like any edit box, an unchanged text raises no change event.
void SpinEdit::SetValue(int value) {
  std::string text = std::to_string(value);
  if (text != TextOf(edit_)) SetWindowTextA(edit_, text.c_str());
}

}  // namespace efx::ui
