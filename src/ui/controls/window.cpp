/*
 * Wraps common window calls: reading and writing text, fonts and positions, finding and creating
 * child controls, and tying an object to a window. For that last part, CreateChild passes a
 * pointer along, BindObject stores it during WM_NCCREATE, and ObjectOf reads it back.
 */
#include "ui/controls/window.h"

#include <vector>

namespace efx::ui {

std::string TextA(HWND window) {
  std::vector<char> buffer(GetWindowTextLengthA(window) + 1);
  // The reported length can be larger than the text, so the string is built from the count really
  // copied.
  int length = GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), length);
}

void SetTextA(HWND window, const std::string& text) {
  SetWindowTextA(window, text.c_str());
}

std::wstring TextW(HWND window) {
  std::vector<wchar_t> buffer(GetWindowTextLengthW(window) + 1);
  int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), length);
}

void SetFont(HWND window, HFONT font) {
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

HFONT FontOf(HWND window) {
  return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

int ControlId(HWND window) {
  return GetDlgCtrlID(window);
}

RECT RectInParent(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  // The rectangle is passed as two points, its top left and bottom right corners, which are moved
  // from screen to parent coordinates together.
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

HWND ControlAt(HWND window, POINT clientPoint) {
  // Goes one level down per turn, converting the point to the child's coordinates each time, until
  // no visible child lies under it.
  for (;;) {
    HWND child = ChildWindowFromPointEx(window, clientPoint, CWP_SKIPINVISIBLE);
    if (!child || child == window) return window;
    MapWindowPoints(window, child, &clientPoint, 1);
    window = child;
  }
}

HWND CreateChild(HWND parent, const ChildSpec& settings) {
  const RECT& b = settings.bounds;
  return CreateWindowExW(settings.exStyle, settings.windowClass, settings.text,
                         WS_CHILD | settings.style, b.left, b.top, b.right - b.left,
                         b.bottom - b.top, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(settings.id)),
                         GetModuleHandleW(nullptr), settings.param);
}

void RegisterClassOnce(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // Lets every creator of a control call this first without keeping a flag of its own.
  if (GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// Call it from WM_NCCREATE, the message whose lParam carries the creation data; until then
// ObjectOf gives null. Only the pointer is stored, so freeing the object is left to the window
// procedure.
void BindObject(HWND window, LPARAM createParam) {
  auto* create = reinterpret_cast<CREATESTRUCTW*>(createParam);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

}  // namespace efx::ui
