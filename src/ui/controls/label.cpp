/*
 * Creates static text controls just large enough for their text and supplies their background
 * colours. CreateLabel measures the text, sizes the control and attaches a brush as a window
 * property when a colour is given; LabelBackground later reads that property while the parent
 * answers WM_CTLCOLORSTATIC.
 */
#include "ui/controls/label.h"

#include <cwchar>

#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kBackgroundProp[] = L"efx.label.background";

SIZE TextSize(HWND window, const wchar_t* text, HFONT font) {
  HDC dc = GetDC(window);
  // A fresh DC has the system font selected, which would give the wrong size.
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

}  // namespace

HWND CreateLabel(HWND parent, int id, POINT at, const wchar_t* text, HFONT font,
                 std::optional<COLORREF> background) {
  // Measured on the parent, as the label does not exist yet. SS_NOPREFIX below draws each & as it
  // stands, which matches this measurement.
  SIZE size = TextSize(parent, text, font);
  HWND label = CreateChild(parent, {L"STATIC",
                                    text,
                                    WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                    0,
                                    {at.x, at.y, at.x + size.cx, at.y + size.cy},
                                    id});
  SetFont(label, font);
  if (background) {
    // One brush per label, kept as long as the program runs.
    SetPropW(label, kBackgroundProp, CreateSolidBrush(*background));
  }
  return label;
}

HBRUSH LabelBackground(HWND label, HDC dc) {
  auto brush = static_cast<HBRUSH>(GetPropW(label, kBackgroundProp));
  // Leaves the DC untouched, so the parent can choose its own colours.
  if (!brush) return nullptr;
  LOGBRUSH info;
  GetObjectW(brush, sizeof info, &info);
  // The text is drawn on the DC's background colour, so it must equal the brush or the letters
  // would stand in a differently coloured box.
  SetBkColor(dc, info.lbColor);
  return brush;
}

}  // namespace efx::ui
