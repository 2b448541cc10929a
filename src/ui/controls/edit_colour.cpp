// An edit box's own text colour, kept as a window property of the box.
#include "ui/controls/edit_colour.h"

#include <cstdint>

namespace efx::ui {
namespace {

constexpr wchar_t kColourProperty[] = L"EfxTextColour";
// Black is 0, which a property cannot hold: a bit above the colour marks it.
constexpr std::uintptr_t kSet = 0x1000000;

}  // namespace

void SetEditTextColour(HWND edit, std::optional<COLORREF> colour) {
  if (EditTextColour(edit) == colour) return;
  if (colour) {
    SetPropW(edit, kColourProperty, reinterpret_cast<HANDLE>(kSet | *colour));
  } else {
    RemovePropW(edit, kColourProperty);
  }
  InvalidateRect(edit, nullptr, TRUE);
}

std::optional<COLORREF> EditTextColour(HWND edit) {
  const auto value = reinterpret_cast<std::uintptr_t>(GetPropW(edit, kColourProperty));
  if (!(value & kSet)) return std::nullopt;
  return static_cast<COLORREF>(value & ~kSet);
}

void ApplyEditTextColour(HWND edit, HDC dc) {
  if (const std::optional<COLORREF> colour = EditTextColour(edit)) SetTextColor(dc, *colour);
}

}  // namespace efx::ui
