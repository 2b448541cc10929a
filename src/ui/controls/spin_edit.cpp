#include "ui/controls/spin_edit.h"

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
    if (magnitude > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  return magnitude;
}

}  // namespace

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
  if (value > INT32_MAX) return minimum;
  return static_cast<int>(value);
}

SpinEdit SpinEdit::Create(HWND parent, int id, RECT bounds, const SpinEditSpec& spec) {
  HWND edit = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
      bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(edit, EM_LIMITTEXT, spec.maxLength, 0);
  SpinEdit spin(edit);
  spin.SetValue(spec.minimum);
  return spin;
}

int SpinEdit::Value() const {
  char text[64] = {};
  GetWindowTextA(edit_, text, sizeof text);
  return SpinTextValue(text, 1);
}

void SpinEdit::SetValue(int value) {
  SetWindowTextA(edit_, std::to_string(value).c_str());
}

}  // namespace efx::ui
