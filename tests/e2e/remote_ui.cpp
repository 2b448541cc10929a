/*
 * Starts a program and works its windows from another process with window messages, injected keys
 * and screen captures. Clicks and keys are posted, so they return before the program has acted;
 * callers follow them with WaitUntil or one of the waits built on it. Texts are read and set with
 * a time limit, so a hung window costs seconds and does not block the test. Windows are found by
 * owner process, class, caption, position or text, and a search that fails gives a null handle.
 */
#include "e2e/remote_ui.h"

#include <dlgs.h>

#include <fstream>
#include <vector>

#include "system/ansi_text.h"

namespace efx::test::remote {
namespace {

constexpr DWORD kPatienceMs = 30000;
// A Wine process takes seconds of its own to end (about 2 s here).
constexpr DWORD kExitPatienceMs = 20000;
constexpr DWORD kPollMs = 20;
constexpr UINT kSendTimeoutMs = 5000;
// Counts repeats, not captures: the picture must come out the same six times in a row.
constexpr int kSteadyPolls = 5;

bool OwnedBy(HWND window, DWORD pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  return owner == pid;
}

POINT TopLeftInParent(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  POINT at{r.left, r.top};
  ScreenToClient(parent, &at);
  return at;
}

// The dialog has filled its controls once its file list is there.
bool FileDialogReady(HWND dialog) {
  HWND view = FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr);
  return view && GetDlgItem(dialog, IDOK) &&
         (GetDlgItem(dialog, cmb13) || GetDlgItem(dialog, edt1));
}

// A Static child without text, such as one that shows an icon, is passed over.
std::wstring StaticTextOf(HWND box) {
  for (HWND child = nullptr; (child = FindWindowExW(box, child, L"Static", nullptr));) {
    std::wstring text = Text(child);
    if (!text.empty()) return text;
  }
  return {};
}

BITMAPINFOHEADER Bgr24Header(const RECT& r) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = r.right - r.left;
  // A positive height means the rows run from the bottom up, both in the captured bits and in the
  // file.
  header.biHeight = r.bottom - r.top;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  return header;
}

// The pixels of that part of the screen, bottom-up rows of blue, green, red.
std::string ScreenBits(const RECT& r) {
  BITMAPINFOHEADER info = Bgr24Header(r);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* pixels = nullptr;
  HBITMAP picture = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                     &pixels, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, info.biWidth, info.biHeight, screen, r.left, r.top, SRCCOPY);
  // GDI may batch drawing calls; the bits may be read directly only after the flush.
  GdiFlush();
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives 16.
  DWORD stride = (info.biWidth * 3 + 3) & ~3u;
  std::string bits(static_cast<const char*>(pixels), stride * info.biHeight);
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return bits;
}

}  // namespace

// Tests the condition before the first sleep and then about every 20 ms for up to 30 s. The
// condition runs many times, so it must bear repeating. The unsigned subtraction stays right when
// the tick count wraps to 0.
bool WaitUntil(const std::function<bool()>& condition) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < kPatienceMs; Sleep(kPollMs)) {
    if (condition()) return true;
  }
  // One last look, as the condition may have come true during the final sleep.
  return condition();
}

Process::Process(const std::string& exe, const std::string& workingDir) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, workingDir.c_str(),
                      &startup, &info_)) {
    // Started() goes by the process handle, so a failed start must leave it null.
    info_ = {};
  }
}

Process::Process(const std::string& exe, const std::string& workingDir,
                 const std::wstring& arguments) {
  const std::wstring wideExe = AnsiToWide(exe);
  // The quotes keep a program path with spaces together as the first argument. The line is a
  // named, writable string because CreateProcessW may modify its buffer.
  std::wstring line = L"\"" + wideExe + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(wideExe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      AnsiToWide(workingDir).c_str(), &startup, &info_)) {
    info_ = {};
  }
}

Process::~Process() {
  // Must come before the handles are closed, since ending the process and waiting for it both use
  // them.
  Terminate();
  if (!Started()) return;
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

// A wait of 0 ms only asks for the state: a timeout means the process has not ended.
bool Process::Running() const {
  return Started() && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

// Leaves code as it was when the process has not ended in time.
bool Process::WaitForExit(DWORD& code) const {
  if (WaitForSingleObject(info_.hProcess, kExitPatienceMs) != WAIT_OBJECT_0) return false;
  return GetExitCodeProcess(info_.hProcess, &code);
}

void Process::Terminate() {
  if (!Running()) return;
  TerminateProcess(info_.hProcess, 1);
  // TerminateProcess returns before the process is gone; after this wait its open files no longer
  // stand in the way of a folder clean-up.
  WaitForSingleObject(info_.hProcess, kExitPatienceMs);
}

HWND FindTopWindow(DWORD pid, const wchar_t* className, const wchar_t* caption) {
  for (HWND found = nullptr; (found = FindWindowExW(nullptr, found, className, caption));) {
    if (OwnedBy(found, pid) && IsWindowVisible(found)) return found;
  }
  return nullptr;
}

HWND WaitForTopWindow(DWORD pid, const wchar_t* className, const wchar_t* caption) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTopWindow(pid, className, caption)) != nullptr; });
  return found;
}

HWND ChildAt(HWND parent, const wchar_t* className, POINT topLeft) {
  // A null parent would make FindWindowExW search the top-level windows. Returning null instead
  // lets a caller look inside a panel that was itself not found.
  if (!parent) return nullptr;
  for (HWND child = nullptr; (child = FindWindowExW(parent, child, className, nullptr));) {
    POINT at = TopLeftInParent(child, parent);
    if (at.x == topLeft.x && at.y == topLeft.y) return child;
  }
  return nullptr;
}

HWND ChildWithText(HWND parent, const wchar_t* className, const std::wstring& text) {
  for (HWND child = nullptr; (child = FindWindowExW(parent, child, className, nullptr));) {
    if (Text(child) == text) return child;
  }
  return nullptr;
}

std::wstring Text(HWND window) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
  // One more than the length for the end mark. Zero filling makes the result an empty string when
  // the window does not answer.
  std::vector<wchar_t> text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
  return text.data();
}

std::string AnsiText(HWND window) {
  std::wstring wide = Text(window);
  // The size includes the end mark, which pop_back removes: two double-byte characters give 5,
  // then 4. Characters the code page lacks come back as substitutes.
  int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(size > 0 ? size : 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  ansi.pop_back();
  return ansi;
}

bool WaitForAnsiText(HWND window, const std::string& expected) {
  return WaitUntil([&] { return AnsiText(window) == expected; });
}

void Press(HWND button) {
  // Posted, not sent: a click that opens a modal dialog would hold a sender until that dialog
  // closed.
  PostMessageW(button, BM_CLICK, 0, 0);
}

void ClickAt(HWND window, POINT at) {
  LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageW(window, WM_LBUTTONUP, 0, where);
}

void Type(HWND edit, const std::wstring& text) {
  // 0 to -1 selects the whole text, so the first character typed replaces it.
  PostMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
}

void Paste(HWND edit, const std::wstring& text) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                      kSendTimeoutMs, &result);
}

void PressKey(HWND window, UINT virtualKey) {
  UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  // The low word is the repeat count and the scan code starts at bit 16; the release also sets
  // bits 30 and 31. Escape, scan code 1, gives 0x00010001 and then 0xC0010001.
  PostMessageW(window, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
  PostMessageW(window, WM_KEYUP, virtualKey, 1 | (scan << 16) | 0xC0000000u);
}

bool PressRealKey(HWND window, WORD virtualKey) {
  HWND top = GetAncestor(window, GA_ROOT);
  SetForegroundWindow(top);
  // SendInput delivers to whichever window is in the foreground, so the key must wait until that
  // is this one.
  if (!WaitUntil([&] { return GetForegroundWindow() == top; })) return false;
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = virtualKey;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInput(2, input, sizeof(INPUT)) == 2;
}

// GetFocus would tell only about the calling thread, so the other thread's state is asked for.
HWND FocusOf(DWORD threadId) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

HWND WaitForFileDialog(DWORD pid) {
  // Message boxes have this class too; the file list checked next tells a file dialog from them.
  HWND dialog = WaitForTopWindow(pid, L"#32770", nullptr);
  if (!dialog || !WaitUntil([&] { return FileDialogReady(dialog); })) return nullptr;
  return dialog;
}

bool ChooseFile(HWND dialog, const std::wstring& path) {
  HWND field = GetDlgItem(dialog, cmb13);
  if (!field) field = GetDlgItem(dialog, edt1);
  // A dialog slow to answer (a loaded machine) lets the paste go unheard:
  // OK is pressed once the field holds the name.
  if (!WaitUntil([&] {
        Paste(field, path);
        return Text(field) == path;
      })) {
    return false;
  }
  Press(GetDlgItem(dialog, IDOK));
  // False when the dialog is still open after the wait, for instance because it did not accept the
  // name.
  return WaitUntil([&] { return !IsWindow(dialog); });
}

MessageBoxView WaitForMessageBox(DWORD pid, const wchar_t* caption) {
  MessageBoxView view;
  view.box = WaitForTopWindow(pid, L"#32770", caption);
  if (!view.box) return view;
  view.caption = Text(view.box);
  // The box can be found before its text is there. If none appears in time, text stays empty and
  // box is still set.
  WaitUntil([&] { return !(view.text = StaticTextOf(view.box)).empty(); });
  return view;
}

bool SaveScreenPicture(HWND window, const std::string& path) {
  RedrawWindow(window, nullptr, nullptr,
               RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT r;
  GetWindowRect(window, &r);
  // The window repaints in its own process; take it once it holds still.
  std::string bits, previous;
  int steady = 0;
  // The result is not checked: a window that keeps changing is saved as last captured.
  WaitUntil([&] {
    bits = ScreenBits(r);
    steady = bits == previous ? steady + 1 : 0;
    previous = bits;
    return steady >= kSteadyPolls;
  });
  BITMAPINFOHEADER info = Bgr24Header(r);
  DWORD headers = sizeof(BITMAPFILEHEADER) + sizeof info;
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(headers + bits.size()), 0, 0, headers};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out << bits;
  return out.good();
}

}  // namespace efx::test::remote
