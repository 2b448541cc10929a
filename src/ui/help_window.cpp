/*
 * Opens the help file in the Windows help engine where that works, and otherwise shows a built-in
 * guide in a window of its own. The guide window holds one read-only edit box that fills it and
 * takes its focus. Help remembers which of the two it opened, so a second request brings the same
 * guide window forward and Quit calls the engine only if it was used.
 */
#include "ui/help_window.h"

#include "system/windows_version.h"
#include "ui/guide_text.h"

namespace efx::ui {
namespace {

constexpr const wchar_t* kGuideClass = L"EfxtuneGuide";
constexpr UINT kHelpContents = 3;  // HELP_CONTENTS
constexpr UINT kHelpQuit = 2;      // HELP_QUIT

LRESULT CALLBACK GuideProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The text box is the window's only child, so the first child is always the one to resize.
      MoveWindow(GetWindow(window, GW_CHILD), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetWindow(window, GW_CHILD));
      return 0;
    // Children still exist at WM_DESTROY, so the font made for this window can be fetched from the
    // edit box and freed; the edit box does not own it.
    case WM_DESTROY:
      DeleteObject(
          reinterpret_cast<HFONT>(SendMessageW(GetWindow(window, GW_CHILD), WM_GETFONT, 0, 0)));
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterGuideClass(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = GuideProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kGuideClass;
  RegisterClassW(&wc);  // fails harmlessly when already registered
}

HFONT GuideFont() {
  LOGFONTW font{};
  // A negative height asks for characters 15 units high, without the extra leading a positive one
  // would include.
  font.lfHeight = -15;
  font.lfCharSet = SHIFTJIS_CHARSET;
  lstrcpynW(font.lfFaceName, L"ＭＳ Ｐゴシック", LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

// Windows Vista and later ship no engine for help files, only a stand-in
// that says the help cannot be shown.
bool EngineShowsHelpFiles() {
  return RealWindowsVersion().major < 6;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

HWND ShowGuideWindow(HWND owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterGuideClass(instance);
  HWND window = CreateWindowExW(0, kGuideClass, kGuideTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 520, 440, owner, nullptr, instance, nullptr);
  HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", kGuideText,
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0,
                              0, 0, window, nullptr, instance, nullptr);
  SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(GuideFont()), FALSE);
  ShowWindow(window, SW_SHOWNORMAL);
  RECT client;
  GetClientRect(window, &client);
  // Created with no size, the box is fitted to the client area here; later changes come through
  // WM_SIZE.
  MoveWindow(text, 0, 0, client.right, client.bottom, TRUE);
  return window;
}

void Help::ShowContents(HWND owner, const std::string& helpFile) {
  // Kept because Quit must name the same file to the engine.
  helpFile_ = helpFile;
  // The engine asks its own questions about a missing file and then blocks
  // the quit command, so it is only asked for a file that is there.
  if (EngineShowsHelpFiles() && FileExists(helpFile_) &&
      WinHelpA(owner, helpFile_.c_str(), kHelpContents, 0)) {
    engineShowing_ = true;
    return;
  }
  // False both before the first guide and after the user has closed it, and then a new one is
  // made.
  if (IsWindow(guide_)) {
    ShowWindow(guide_, SW_SHOWNORMAL);
    SetForegroundWindow(guide_);
    return;
  }
  guide_ = ShowGuideWindow(owner);
}

void Help::Quit(HWND owner) {
  if (engineShowing_) WinHelpA(owner, helpFile_.c_str(), kHelpQuit, 0);
  // Cleared so that a second Quit does not call the engine again.
  engineShowing_ = false;
}

}  // namespace efx::ui
