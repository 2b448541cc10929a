#include "ui/controls/picture_popup.h"

#include "ui/controls/picture_file.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr DWORD kPopupStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int kOffsetFromOwner = 24;

void Paint(HWND popup, HBITMAP picture) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(popup, &paint);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, picture);
  RECT client;
  GetClientRect(popup, &client);
  BitBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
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
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  RECT frame{0, 0, info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
  AdjustWindowRectEx(&frame, kPopupStyle, FALSE, 0);
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  HWND popup = CreateWindowExW(0, kPicturePopupClass, path.c_str(), kPopupStyle,
                               ownerRect.left + kOffsetFromOwner, ownerRect.top + kOffsetFromOwner,
                               frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                               GetModuleHandleW(nullptr), picture);
  if (!popup) {
    DeleteObject(picture);
    return nullptr;
  }
  ShowWindow(popup, SW_SHOW);
  return popup;
}

}  // namespace efx::ui
