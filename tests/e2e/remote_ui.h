#pragma once
// Drives a program running in another process through its windows only, as
// a person at the screen would: find a window, read it, click, type, answer
// its dialogs. Every wait for a window polls every 20 ms and gives up after 10 s.
#include <windows.h>

#include <functional>
#include <string>

namespace efx::test::remote {

bool WaitUntil(const std::function<bool()>& condition);

// A program started in a folder of its own; ended on destruction if it still runs.
class Process {
 public:
  Process(const std::string& exe, const std::string& workingDir);
  // With arguments after the program's quoted name, as Unicode: a shortcut,
  // Explorer and a batch file pass them so.
  Process(const std::string& exe, const std::string& workingDir, const std::wstring& arguments);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return info_.hProcess != nullptr; }
  DWORD Id() const { return info_.dwProcessId; }
  bool Running() const;
  // The exit code once the process has ended within the patience, else nothing.
  bool WaitForExit(DWORD& code) const;
  void Terminate();

 private:
  PROCESS_INFORMATION info_{};
};

// A visible top-level window of the process; nullptr for any class or caption.
HWND FindTopWindow(DWORD pid, const wchar_t* className, const wchar_t* caption);
HWND WaitForTopWindow(DWORD pid, const wchar_t* className, const wchar_t* caption);

// The direct child whose top-left corner lies at that point of the parent's
// client area, as a layout places it; nullptr for any class.
HWND ChildAt(HWND parent, const wchar_t* className, POINT topLeft);
// The direct child of that class and text.
HWND ChildWithText(HWND parent, const wchar_t* className, const std::wstring& text);

std::wstring Text(HWND window);
// The text as the program's ANSI code page spells it.
std::string AnsiText(HWND window);
bool WaitForAnsiText(HWND window, const std::string& expected);

// A press of a push button, posted as a person's click would arrive.
void Press(HWND button);
// Left button down and up at a point of the window's client area.
void ClickAt(HWND window, POINT at);
// Selects the box's whole text and types over it, one character at a time.
void Type(HWND edit, const std::wstring& text);
// Replaces the box's text at once, as pasting over a selection does.
void Paste(HWND edit, const std::wstring& text);
// The key through the message loop of the window's thread.
void PressKey(HWND window, UINT virtualKey);
HWND FocusOf(DWORD threadId);
// A real key press and release, as the keyboard gives it, to the focus of the
// window's top-level window once that is the foreground window; false when it
// could not be brought there.
bool PressRealKey(HWND window, WORD virtualKey);

// The open, picture and save dialogs: the file-name field gets the path, then OK.
HWND WaitForFileDialog(DWORD pid);
bool ChooseFile(HWND dialog, const std::wstring& path);

struct MessageBoxView {
  HWND box = nullptr;
  std::wstring caption;
  std::wstring text;
};
MessageBoxView WaitForMessageBox(DWORD pid, const wchar_t* caption);

// The window as it stands on the screen, into a 24-bit .bmp.
bool SaveScreenPicture(HWND window, const std::string& path);

}  // namespace efx::test::remote
