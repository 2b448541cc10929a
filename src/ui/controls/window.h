#pragma once
// A thin layer over window handles: a few typed calls instead of raw messages.
#include <windows.h>

#include <string>
#include <string_view>

namespace efx::ui {

// Field texts are ANSI bytes; the A calls convert with the system's code page.
std::string TextA(HWND window);
void SetTextA(HWND window, const std::string& text);
std::wstring TextW(HWND window);

void SetFont(HWND window, HFONT font);
HFONT FontOf(HWND window);
int ControlId(HWND window);
RECT RectInParent(HWND window);
// The innermost visible control under that point of the window's client
// area; the window itself where no control is.
HWND ControlAt(HWND window, POINT clientPoint);

struct ChildSpec {
  const wchar_t* windowClass;
  const wchar_t* text;
  DWORD style;
  DWORD exStyle;
  RECT bounds;  // left, top, right, bottom in the parent's client area
  int id;
  void* param = nullptr;
};
HWND CreateChild(HWND parent, const ChildSpec& settings);

// Registers a window class once; the procedure gets the object passed as the
// creation parameter back through ObjectOf.
void RegisterClassOnce(const wchar_t* name, WNDPROC procedure, HBRUSH background);
void BindObject(HWND window, LPARAM createParam);
template <class T>
T* ObjectOf(HWND window) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace efx::ui
