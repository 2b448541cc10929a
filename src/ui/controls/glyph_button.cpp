/*
 * Draws a picture with one transparent colour on a raised or sunken frame and turns a mouse press
 * and release inside it into a command for the parent. CreateGlyphButton loads the picture,
 * derives its mask and gives both to a GlyphButton, which belongs to the window from WM_NCCREATE
 * until WM_NCDESTROY frees it. A press captures the mouse, moves while captured switch the pressed
 * look, and the loss of the capture, for whatever reason, resets both flags.
 */
#include "ui/controls/glyph_button.h"

#include "ui/controls/error_report.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kGlyphButtonClass[] = L"EfxGlyphButton";
// MaskBlt raster operation: copy the picture where the mask is 0, keep the
// background where it is 1 (the transparent colour).
constexpr DWORD kKeepWhereMasked = MAKEROP4(0x00AA0029, SRCCOPY);

struct GlyphButton {
  HBITMAP picture = nullptr;
  HBITMAP mask = nullptr;
  SIZE size{};
  bool captured = false;
  bool pressed = false;
};

// Blitting from colour to a 1-bit bitmap sets pixels of the source's background colour to 1 and
// the others to 0. Taking that colour from the bottom-left pixel, (0, 15) in a 16 by 16 picture,
// makes it the transparent one. The caller owns the mask.
HBITMAP MakeMask(HBITMAP picture, SIZE size) {
  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
  HGDIOBJ oldSource = SelectObject(source, picture);
  HGDIOBJ oldTarget = SelectObject(target, mask);
  SetBkColor(source, GetPixel(source, 0, size.cy - 1));
  BitBlt(target, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
  SelectObject(source, oldSource);
  SelectObject(target, oldTarget);
  DeleteDC(source);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
  return mask;
}

void Paint(HWND window, const GlyphButton& button) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT rect;
  GetClientRect(window, &rect);
  // The class has no background brush and InvalidateRect asks for no erasing, so the whole area is
  // filled here.
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &rect, button.pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  int shift = button.pressed ? 1 : 0;
  // A 16 pixel picture in a 24 pixel button starts at 4, or at 5 while pressed.
  int x = (rect.right - button.size.cx) / 2 + shift;
  int y = (rect.bottom - button.size.cy) / 2 + shift;
  HDC picture = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(picture, button.picture);
  MaskBlt(dc, x, y, button.size.cx, button.size.cy, picture, 0, 0, button.mask, 0, 0,
          kKeepWhereMasked);
  SelectObject(picture, old);
  DeleteDC(picture);
  EndPaint(window, &ps);
}

bool CursorInside(HWND window, LPARAM lParam) {
  RECT rect;
  GetClientRect(window, &rect);
  // The casts keep the sign: with the mouse captured, positions left of or above the button are
  // negative.
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return PtInRect(&rect, at);
}

void SetPressed(HWND window, GlyphButton& button, bool pressed) {
  if (button.pressed == pressed) return;
  button.pressed = pressed;
  InvalidateRect(window, nullptr, FALSE);
}

LRESULT OnMessage(HWND window, GlyphButton& button, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(window, button);
      return 0;
    case WM_LBUTTONDOWN:
    // A quick second press can arrive as a double click and must count as a press too.
    case WM_LBUTTONDBLCLK:
      SetCapture(window);
      button.captured = true;
      SetPressed(window, button, true);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging out raises the button and dragging back in sinks it again, until the mouse is
      // released.
      if (button.captured) SetPressed(window, button, CursorInside(window, lParam));
      return 0;
    case WM_LBUTTONUP: {
      // Must be worked out before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so
      // clears captured.
      bool clicked = button.captured && CursorInside(window, lParam);
      ReleaseCapture();
      if (clicked) {
        // Comes last because the parent's handler may destroy this window and with it button;
        // nothing after it uses either.
        SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(ControlId(window), BN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      button.captured = false;
      SetPressed(window, button, false);
      return 0;
    case WM_NCDESTROY:
      DeleteObject(button.mask);
      DeleteObject(button.picture);
      delete &button;
      // Later messages find no object and go to DefWindowProcW.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK GlyphButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) BindObject(window, lParam);
  auto* button = ObjectOf<GlyphButton>(window);
  if (!button) return DefWindowProcW(window, message, wParam, lParam);
  return Guarded([&] { return OnMessage(window, *button, message, wParam, lParam); }, 0);
}

}  // namespace

HWND CreateGlyphButton(HWND parent, int id, RECT bounds, int glyph, const wchar_t* name) {
  RegisterClassOnce(kGlyphButtonClass, GlyphButtonProc, nullptr);
  auto* button = new GlyphButton;
  button->picture = static_cast<HBITMAP>(LoadImageW(
      GetModuleHandleW(nullptr), MAKEINTRESOURCEW(glyph), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  BITMAP info{};
  GetObjectW(button->picture, sizeof info, &info);
  button->size = {info.bmWidth, info.bmHeight};
  button->mask = MakeMask(button->picture, button->size);
  // From here the window owns button and its two bitmaps.
  return CreateChild(parent, {kGlyphButtonClass, name, WS_VISIBLE, 0, bounds, id, button});
}

}  // namespace efx::ui
