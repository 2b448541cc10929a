#pragma once
// Form1 for in-process tests: the real window in a fresh working folder, and
// a watcher that answers the error box the way a person would.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "model/field_file.h"
#include "support/scratch_folder.h"
#include "ui/controls/application.h"
#include "ui/controls/form_window.h"
#include "ui/namset1.h"

namespace efx::test {

inline constexpr wchar_t kAppTitle[] = L"計算練習効果変更";
inline constexpr wchar_t kFormCaption[] = L"計算練習の各種効果設定ユーティリティ Ver 1.20 R2";

// Runs the message loop's work for a while: the form's keys, hint timers.
inline void Pump(HWND form, DWORD ms) {
  ULONGLONG end = GetTickCount64() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (form && ui::HandleFormKeys(form, msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount64() < end);
}

inline std::wstring TextOf(HWND window) {
  std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return text;
}

inline std::string AnsiTextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// What an error box showed before the watcher pressed its OK button.
struct SeenBox {
  std::wstring caption;
  std::wstring text;
  bool okOnly = false;
  bool errorIcon = false;
};

// Watches from another thread for message boxes of this process captioned
// with the application title and closes each with OK.
class ErrorBoxWatcher {
 public:
  ErrorBoxWatcher() : thread_([this] { Watch(); }) {}
  ~ErrorBoxWatcher() {
    stop_ = true;
    thread_.join();
  }
  int Count() const { return count_; }
  const SeenBox& Last() const { return last_; }

 private:
  void Watch() {
    while (!stop_) {
      HWND box = FindWindowW(L"#32770", kAppTitle);
      DWORD pid = 0;
      if (box) GetWindowThreadProcessId(box, &pid);
      if (box && pid == GetCurrentProcessId() && IsWindowVisible(box)) {
        Read(box);
        ++count_;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        while (IsWindow(box) && !stop_) Sleep(10);
      }
      Sleep(10);
    }
  }
  void Read(HWND box) {
    last_.caption = TextOf(box);
    last_.text = TextOf(GetDlgItem(box, 0xFFFF));
    HWND cancel = GetDlgItem(box, IDCANCEL);
    last_.okOnly = IsWindowVisible(GetDlgItem(box, IDOK)) && !(cancel && IsWindowVisible(cancel));
    HWND icon = GetDlgItem(box, 0x0440);
    last_.errorIcon = icon && reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)) ==
                                  LoadIconW(nullptr, IDI_HAND);
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> count_{0};
  SeenBox last_;
  std::thread thread_;
};

// The file dialogs open where this program last chose a file, which the
// system keeps per program across runs: forgotten, a test's dialogs open in
// its own working folder, as on a fresh PC, whatever test chose before it.
inline void ForgetDialogFolders() {
  RegDeleteTreeW(HKEY_CURRENT_USER,
                 L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32");
}

class FormTest : public ::testing::Test {
 protected:
  // Start-up runs in the scratch folder; prepare it before calling Open.
  void Open() {
    ForgetDialogFolders();
    form_ = std::make_unique<ui::TForm1>(ui::InitApplication(kAppTitle));
    form_->Show();
    SetForegroundWindow(form_->Handle());
    Pump(form_->Handle(), 50);
  }
  // What a test loaded (a pack's folder above all) must not reach the next.
  void TearDown() override {
    form_.reset();
    SetFileFolder.clear();
    PackTopFolder.clear();
  }
  // A sound that must be turned plays once it is made ready; the window's
  // loop goes on meanwhile. False when it never is.
  bool PumpUntilSoundReady() {
    for (ULONGLONG end = GetTickCount64() + 30000; GetTickCount64() < end;) {
      if (!form_->MediaPlayer1.IsPreparing()) return true;
      Pump(Form(), 10);
    }
    return false;
  }
  HWND Form() const { return form_->Handle(); }
  HWND C(const char* name) const { return form_->Control(name); }

  ScratchFolder folder_;
  std::unique_ptr<ui::TForm1> form_;
};

}  // namespace efx::test
