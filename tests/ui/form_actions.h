#pragma once
// Pressing Form1's buttons as a person would, with a second thread that plays
// the person in front of the dialog or message box the press opens.
#include <windows.h>
#include <dlgs.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "controls/dialog_driver.h"
#include "form_fixture.h"
#include "support/ansi_wide.h"

namespace efx::test {

inline constexpr const char* kFieldBoxes[] = {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"};

inline std::string FieldBox(const ui::TForm1& form, int field) {
  return AnsiTextOf(form.Control(kFieldBoxes[field]));
}

inline void Press(HWND button) {
  SendMessageW(button, BM_CLICK, 0, 0);
}

// A key as the keyboard gives it, to whatever has the focus.
inline void PressKey(HWND form, WORD key) {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = key;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
  Pump(form, 30);
}

// A glyph button is no system button: it clicks on the mouse's release.
inline void PressGlyph(HWND button) {
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// Presses button while the driver answers the file dialog it opens.
inline void PressWithDialog(HWND button, std::function<void(HWND)> action) {
  DialogDriver driver(std::move(action));
  Press(button);
  EXPECT_TRUE(driver.Finish()) << "the file dialog did not close as the driver asked";
}

// What a file dialog shows as it opens: its first filter and the name of the
// file it opens on.
struct DialogOpening {
  std::wstring firstFilter;
  std::wstring fileName;
};

inline DialogOpening Observe(HWND dialog) {
  wchar_t filter[128] = {};
  SendDlgItemMessageW(dialog, cmb1, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(filter));
  std::wstring field = ControlText(FileNameField(dialog));
  return {filter, field.substr(field.rfind(L'\\') + 1)};
}

// Every filter the dialog offers, in order.
inline std::vector<std::wstring> FilterNames(HWND dialog) {
  std::vector<std::wstring> names;
  LRESULT count = SendDlgItemMessageW(dialog, cmb1, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t name[128] = {};
    SendDlgItemMessageW(dialog, cmb1, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
    names.push_back(name);
  }
  return names;
}

// The question asked before work not yet saved would be lost.
inline constexpr wchar_t kSaveQuestionCaption[] = L"保存の確認";

// Answers a box with that button (IDYES, IDNO, IDCANCEL, IDOK).
inline std::function<void(HWND)> AnswerWith(int id) {
  return [id](HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
}

inline void PressAndChoose(HWND button, const std::string& name) {
  PressWithDialog(button, [&](HWND dialog) { ChooseFile(dialog, Wide(name)); });
}

inline void PressAndCancel(HWND button) {
  PressWithDialog(button, [](HWND dialog) { Cancel(dialog); });
}

// A visible top-level window of this process of that class and caption (any
// caption when none is given).
inline HWND FindOwnWindow(const wchar_t* className, const wchar_t* caption = nullptr) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, className, caption))) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// A visible dialog-class window of this process with that caption.
inline HWND FindBox(const wchar_t* caption) {
  return FindOwnWindow(L"#32770", caption);
}

// Waits on its own thread for the box captioned caption and hands it to
// action, which should answer it; afterwards the box must be gone.
class BoxAnswerer {
 public:
  BoxAnswerer(const wchar_t* caption, std::function<void(HWND)> action)
      : thread_([this, caption, action] {
          HWND box = nullptr;
          if (!WaitUntil([&] { return (box = FindBox(caption)) != nullptr; })) return;
          action(box);
          answered_ = WaitUntil([&] { return !IsWindow(box); });
        }) {}
  ~BoxAnswerer() { Finish(); }
  bool Finish() {
    if (thread_.joinable()) thread_.join();
    return answered_;
  }

 private:
  bool answered_ = false;
  std::thread thread_;
};

// Watches on its own thread, while it lives, for boxes captioned caption,
// counts them and cancels each: a box nobody expects cannot hang the test.
class BoxWatcher {
 public:
  explicit BoxWatcher(const wchar_t* caption)
      : thread_([this, caption] {
          while (!stop_) {
            if (HWND box = FindBox(caption)) {
              ++count_;
              PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
              WaitUntil([&] { return !IsWindow(box); });
            }
            Sleep(10);
          }
        }) {}
  ~BoxWatcher() {
    stop_ = true;
    thread_.join();
  }
  int Count() const { return count_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> count_{0};
  std::thread thread_;
};

struct DropPlace {
  POINT at;
  bool onFrame = false;  // at: screen coordinates on the window's frame
};

// The block Explorer hands over: a DROPFILES header, then the wide names,
// each ended by a zero and the list by one more.
inline HGLOBAL DropBlock(const std::vector<std::wstring>& paths, const DropPlace& place) {
  std::wstring names;
  for (const std::wstring& path : paths) names += path + L'\0';
  names += L'\0';
  size_t nameBytes = names.size() * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + nameBytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->pt = place.at;
  header->fNC = place.onFrame;
  header->fWide = TRUE;
  std::memcpy(header + 1, names.data(), nameBytes);
  GlobalUnlock(block);
  return block;
}

// A file dropped from Explorer onto the window, away from the path boxes.
inline void DropOnForm(HWND form, const std::string& path) {
  SendMessageW(form, WM_DROPFILES, reinterpret_cast<WPARAM>(DropBlock({Wide(path)}, {{4, 4}})), 0);
}

// A set file whose 126 lines each name their set and field after tag.
inline std::string SetFileBytes(const std::string& tag) {
  std::string bytes;
  for (int k = 0; k < kSetCount; ++k) {
    for (int f = 0; f < kFieldCount; ++f) {
      bytes += tag + std::to_string(k) + "_" + std::to_string(f) + "\r\n";
    }
  }
  return bytes;
}

// What teacher.ini in dir records; "(none)" when it records nothing.
inline std::string RecordIn(const std::string& dir) {
  char value[1024] = {};
  GetPrivateProfileStringA("TEACHERFILE", "teachername", "(none)", value, sizeof value,
                           (dir + "teacher.ini").c_str());
  return value;
}

}  // namespace efx::test
