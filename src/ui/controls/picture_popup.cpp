/*
 * Shows a picture file in a captioned popup window that owns its bitmap. ShowPictureFullSize loads
 * the picture, works out size and place from the work area and passes the bitmap handle as the
 * creation parameter. PopupProc keeps the handle in the window's user data, paints from it and
 * deletes it with the window. Nothing is kept outside the window, so several popups can be open
 * side by side.
 */
#include "ui/controls/picture_popup.h"

#include <algorithm>

#include "media/picture_fit.h"
#include "ui/controls/picture_file.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr DWORD kPopupStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int kOffsetFromOwner = 24;

// The sign of the height is dropped, so -480 counts as 480 and compares with a client height.
PictureSize SizeOf(HBITMAP picture) {
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  return {static_cast<std::uint32_t>(info.bmWidth),
          static_cast<std::uint32_t>(info.bmHeight < 0 ? -info.bmHeight : info.bmHeight)};
}

RECT WorkArea() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// The window around the picture, reduced to fit the work area when the
// picture (a large bitmap, copied as it is) would not.
SIZE WindowSize(PictureSize picture, const RECT& work) {
  // An empty client area grows to just the frame: edges of -3 and 3 would mean 6 pixels added to
  // the width.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, kPopupStyle, FALSE, 0);
  const LONG frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  // At least 1 each way, so a tiny work area cannot turn into a huge unsigned number.
  const PictureSize room{
      static_cast<std::uint32_t>(std::max(1L, work.right - work.left - frameWidth)),
      static_cast<std::uint32_t>(std::max(1L, work.bottom - work.top - frameHeight))};
  const PictureSize client = FitInside(picture, room);
  return {static_cast<LONG>(client.width) + frameWidth,
          static_cast<LONG>(client.height) + frameHeight};
}

// Beside the owner where there is room, else moved in onto the work area.
POINT WindowPlace(HWND owner, SIZE size, const RECT& work) {
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  // With a work area from 0 to 1920, an owner at 1500 and a window 800 wide, the left edge is
  // min(1524, 1120) = 1120. The maximum taken last wins, so the top left corner stays on the work
  // area whatever the size.
  const LONG left = std::min(ownerRect.left + kOffsetFromOwner, work.right - size.cx);
  const LONG top = std::min(ownerRect.top + kOffsetFromOwner, work.bottom - size.cy);
  return {std::max(left, work.left), std::max(top, work.top)};
}

void Paint(HWND popup, HBITMAP picture) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(popup, &paint);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, picture);
  RECT client;
  GetClientRect(popup, &client);
  const PictureSize size = SizeOf(picture);
  // At equal size the pixels are copied unchanged. Otherwise HALFTONE averages the pixels that
  // fall together, and it needs the brush origin set again after it is chosen.
  if (size.width == static_cast<std::uint32_t>(client.right) &&
      size.height == static_cast<std::uint32_t>(client.bottom)) {
    BitBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, static_cast<int>(size.width),
               static_cast<int>(size.height), SRCCOPY);
  }
  // The bitmap must leave the DC before the DC goes, as it is selected again at the next paint and
  // cannot be deleted while selected.
  SelectObject(source, old);
  DeleteDC(source);
  EndPaint(popup, &paint);
}

LRESULT CALLBACK PopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
  auto picture = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(popup, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      BindObject(popup, lParam);
      break;
    case WM_PAINT:
      Paint(popup, picture);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(popup);
      return 0;
    // The last message a window gets, so no paint can follow, and it comes however the window was
    // closed.
    case WM_NCDESTROY:
      DeleteObject(picture);
      break;
  }
  return DefWindowProcW(popup, message, wParam, lParam);
}

}  // namespace

HWND ShowPictureFullSize(HWND owner, const std::wstring& path) {
  HBITMAP picture = LoadPictureFile(path);
  if (!picture) return nullptr;
  RegisterClassOnce(kPicturePopupClass, PopupProc, nullptr);
  const RECT work = WorkArea();
  const SIZE size = WindowSize(SizeOf(picture), work);
  const POINT place = WindowPlace(owner, size, work);
  HWND popup =
      CreateWindowExW(0, kPicturePopupClass, path.c_str(), kPopupStyle, place.x, place.y, size.cx,
                      size.cy, owner, nullptr, GetModuleHandleW(nullptr), picture);
  if (!popup) {
    DeleteObject(picture);
    return nullptr;
  }
  ShowWindow(popup, SW_SHOW);
  return popup;
}

}  // namespace efx::ui
