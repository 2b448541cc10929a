// Saving a pack on the real window while a read of one of its files, or of
// the old pack, waits, as on a share: the window answers throughout, shows
// how far the save has come, and a cancel keeps the old pack and the file it
// names.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "archive/thread_start.h"
#include "form_actions.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "support/blocking_disk.h"
#include "support/test_media.h"

namespace efx::test {
namespace {

constexpr Field kMediaFields[] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                  Field::WrongSound, Field::NormalImage};
constexpr double kLongestAnswerSeconds = 0.2;

// Seconds since start, taken in whole ticks: the 32-bit build's x87
// registers keep more digits than a stored double, and a difference of two
// such could fall just below zero.
double SecondsSince(ULONGLONG start) {
  return (GetTickCount64() - start) / 1000.0;
}

HWND FindProgressWindow() {
  return FindOwnWindow(L"EfxProgress");
}

HWND ChildOfClass(HWND parent, const wchar_t* windowClass) {
  return FindWindowExW(parent, nullptr, windowClass, nullptr);
}

// What a person at the screen sees of the save while a read waits, found by a
// thread of its own that also times the window's answers until the save ends.
class SaveWatch {
 public:
  // While the held read waits and the window shows progress, act runs on the
  // progress window; then the held name is released (after 10 s in any case,
  // so that a save that shows nothing still ends).
  SaveWatch(HWND form, const BlockingDisk& disk, const std::string& name,
            std::function<void(HWND)> act)
      : thread_([=, this, &disk] {
          std::thread answers([&] {
            // While the progress window shows, from 0.1 s into the save to
            // its end (Wine's file dialog before it may keep the window
            // waiting 2 s as it closes).
            BlockingDisk::WaitUntil([] { return FindProgressWindow() != nullptr; });
            while (!ended_ && FindProgressWindow()) {
              const ULONGLONG start = GetTickCount64();
              DWORD_PTR result = 0;
              SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
              longest_ = std::max(longest_.load(), SecondsSince(start));
              Sleep(10);
            }
          });
          HWND shown = nullptr;
          BlockingDisk::WaitUntil([&] {
            shown = FindProgressWindow();
            if (!shown || disk.State().reading < 1) return false;
            barWhileHeld_ = static_cast<int>(
                SendMessageW(ChildOfClass(shown, L"EfxProgressBar"), PBM_GETPOS, 0, 0));
            return barWhileHeld_ > 0;
          });
          if (shown && barWhileHeld_ > 0) act(shown);
          disk.Release(name);
          BlockingDisk::WaitUntil([&] { return saved_.load(); });
          ended_ = true;
          answers.join();
          done_ = true;
        }) {}
  ~SaveWatch() { Finish(); }
  // Called on the window's thread, which answers the last message meanwhile.
  void Finish() {
    saved_ = true;
    while (!done_) Pump(nullptr, 10);
    if (thread_.joinable()) thread_.join();
  }
  int BarWhileHeld() const { return barWhileHeld_; }
  double LongestAnswer() const { return longest_; }

 private:
  std::atomic<bool> saved_{false}, ended_{false}, done_{false};
  std::atomic<int> barWhileHeld_{0};
  std::atomic<double> longest_{0};
  std::thread thread_;
};

class PackSaveTest : public FormTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(disk_.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
    name_ = disk_.NewBlockedName();
  }
  std::string Path(const std::string& name) const { return folder_.Dir() + name; }
  // Set 1 names a photo here, then a recording whose reads wait; no other row
  // names a file.
  void NamePhotoThenHeldRecording() {
    for (int set = 0; set < kSetCount; ++set) {
      for (Field field : kMediaFields) SetAt(set)[field].Assign("");
    }
    std::string photo(1 << 20, '\0');
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<char>(i * 7919 >> 3);
    WriteBytes(Path("photo.jpg"), photo);
    SetAt(1)[Field::CorrectImage].Assign(Path("photo.jpg"));
    SetAt(1)[Field::CorrectSound].Assign(disk_.Held(name_, "voice.m4a"));
  }
  bool AnyTemporaryFileLeft() const {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Path("~*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
  }

  BlockingDisk disk_;
  std::string name_;
};

// Saving over a pack first reads which of its files the new one would drop:
// while that read waits, the window answers, nothing in the set pressable; then it
// asks, naming the row, and a cancel keeps everything as it was.
TEST_F(PackSaveTest, TheWindowAnswersWhileTheOldPackIsReadAndACancelOfItsQuestionKeepsAll) {
  Open();
  for (int set = 0; set < kSetCount; ++set) {
    for (Field field : kMediaFields) SetAt(set)[field].Assign("");
  }
  SetAt(1)[Field::CorrectImage].Assign(Path("gone.bmp"));
  const std::string named = SetFileName;
  const std::string shownName = AnsiTextOf(C("Edit1"));
  const int readingBefore = disk_.State().reading;
  std::atomic<double> answer{-1};
  std::atomic<bool> enabledWhileRead{true};
  std::wstring question;
  std::thread asked([&] {
    if (BlockingDisk::WaitUntil([&] { return disk_.State().reading > readingBefore; })) {
      const ULONGLONG start = GetTickCount64();
      DWORD_PTR result = 0;
      SendMessageTimeoutW(Form(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
      answer = SecondsSince(start);
      enabledWhileRead = IsWindowEnabled(C("Panel2"));
    }
    disk_.Release(name_);
    HWND box = nullptr;
    if (!BlockingDisk::WaitUntil([&] { return (box = FindBox(kAppTitle)) != nullptr; })) return;
    question = TextOf(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });

  PressAndChoose(C("Button10"), disk_.Held(name_, "explorer.zip"));
  asked.join();

  EXPECT_GE(answer, 0) << "the old pack was not read";
  EXPECT_LT(answer, kLongestAnswerSeconds) << "the window waited for the old pack";
  EXPECT_FALSE(enabledWhileRead) << "the set could change before it is saved";
  EXPECT_NE(question.find(L"\nセット1 正解画像: " + Wide(Path("gone.bmp")) + L"\n"),
            std::wstring::npos)
      << "asked: " << ::testing::PrintToString(question);
  EXPECT_EQ(SetFileName, named);
  EXPECT_EQ(AnsiTextOf(C("Edit1")), shownName);
  EXPECT_EQ(FindProgressWindow(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Form()));
}

TEST_F(PackSaveTest, TheWindowAnswersAndShowsProgressWhileAReadOfThePackWaits) {
  Open();
  NamePhotoThenHeldRecording();
  std::wstring bytesShown;
  SaveWatch watch(Form(), disk_, name_, [&](HWND shown) {
    bytesShown = TextOf(FindWindowExW(shown, ChildOfClass(shown, L"STATIC"), L"STATIC", nullptr));
  });

  PressAndChoose(C("Button10"), Path("room.zip"));
  watch.Finish();

  EXPECT_GT(watch.BarWhileHeld(), 0) << "no progress shown while the recording's read waited";
  EXPECT_LT(watch.BarWhileHeld(), 1000);
  EXPECT_NE(bytesShown.find(L" MB / "), std::wstring::npos) << "bytes shown: " << bytesShown;
  EXPECT_LT(watch.LongestAnswer(), kLongestAnswerSeconds);
  EXPECT_EQ(SetFileName, Path("room.zip"));
  EXPECT_EQ(AnsiTextOf(C("Edit1")), Path("room.zip"));
  EXPECT_NE(ReadBytes(Path("room.zip")).find(ReadBytes(TestMedia("voice.m4a"))), std::string::npos)
      << "the recording read after the wait is in the pack";
  EXPECT_EQ(FindProgressWindow(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Form()));
}

// The cancel ends the wait at once, the read still waiting: the save goes on
// alone until the read comes back, and its unfinished file goes then.
TEST_F(PackSaveTest, ACancelWhileAReadWaitsKeepsTheOldPackAndTheFileNamed) {
  Open();
  const std::string old = "the teacher's old pack, byte for byte";
  WriteBytes(Path("room.zip"), old);
  const std::string named = SetFileName;
  const std::string shownName = AnsiTextOf(C("Edit1"));
  NamePhotoThenHeldRecording();
  std::atomic<int> readingWhenGone{-1};
  std::atomic<bool> gone{false};
  SaveWatch watch(Form(), disk_, name_, [&](HWND shown) {
    SendMessageW(GetDlgItem(shown, IDCANCEL), BM_CLICK, 0, 0);
    gone = BlockingDisk::WaitUntil([] { return FindProgressWindow() == nullptr; });
    readingWhenGone = disk_.State().reading;
  });

  PressAndChoose(C("Button10"), Path("room.zip"));
  watch.Finish();

  EXPECT_TRUE(gone) << "the cancel did not end the wait";
  EXPECT_GE(readingWhenGone, 1) << "the cancel waited for the read";
  EXPECT_LT(watch.LongestAnswer(), kLongestAnswerSeconds);
  EXPECT_EQ(ReadBytes(Path("room.zip")), old);
  EXPECT_EQ(SetFileName, named);
  EXPECT_EQ(AnsiTextOf(C("Edit1")), shownName);
  EXPECT_TRUE(BlockingDisk::WaitUntil([&] { return !AnyTemporaryFileLeft(); }));
  EXPECT_EQ(FindProgressWindow(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(Form()));
}

// With no thread to be had (a fragmented 32-bit address space), neither the
// window's worker nor the deflater's helper: the window's own thread saves
// the pack, deflating every block itself, and the save ends as any does.
TEST_F(PackSaveTest, WithNoThreadToBeHadThePackIsSavedAllTheSame) {
  Open();
  for (int set = 0; set < kSetCount; ++set) {
    for (Field field : kMediaFields) SetAt(set)[field].Assign("");
  }
  std::string stripes(2 << 20, '\0');
  for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = static_cast<char>(i / 300 % 7);
  WriteBytes(Path("stripes.bmp"), stripes);
  SetAt(1)[Field::CorrectImage].Assign(Path("stripes.bmp"));

  threadStartsFail = true;
  PressAndChoose(C("Button10"), Path("room.zip"));
  threadStartsFail = false;

  EXPECT_EQ(SetFileName, Path("room.zip"));
  EXPECT_EQ(AnsiTextOf(C("Edit1")), Path("room.zip"));
  const std::string pack = ReadBytes(Path("room.zip"));
  EXPECT_GT(pack.size(), 0u);
  EXPECT_LT(pack.size(), stripes.size() / 20) << "the bitmap was not deflated";
  EXPECT_FALSE(AnyTemporaryFileLeft());
  EXPECT_TRUE(IsWindowEnabled(Form()));
}

// Refuses the progress window's making, as a desktop out of window resources
// does, and notes that it did.
class ProgressWindowRefused {
 public:
  ProgressWindowRefused() {
    // The window is made once and kept: an earlier test's goes first.
    for (HWND kept; (kept = FindWindowExW(nullptr, nullptr, L"EfxProgress", nullptr));) {
      DWORD pid = 0;
      GetWindowThreadProcessId(kept, &pid);
      if (pid != GetCurrentProcessId() || !DestroyWindow(kept)) break;
    }
    hook_ = SetWindowsHookExW(WH_CBT, Refuse, nullptr, GetCurrentThreadId());
  }
  ~ProgressWindowRefused() { UnhookWindowsHookEx(hook_); }
  ProgressWindowRefused(const ProgressWindowRefused&) = delete;
  ProgressWindowRefused& operator=(const ProgressWindowRefused&) = delete;
  static bool Refused() { return refused_; }

 private:
  static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam) {
    wchar_t name[32] = {};
    if (code == HCBT_CREATEWND && GetClassNameW(reinterpret_cast<HWND>(wParam), name, 32) &&
        std::wstring(name) == L"EfxProgress") {
      refused_ = true;
      return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline std::atomic<bool> refused_{false};
  HHOOK hook_ = nullptr;
};

// The window's side of the wait fails while a read of the pack's files waits:
// the save is cancelled and left, the failure is reported, and the old pack
// and the file named are as they were.
TEST_F(PackSaveTest, AProgressWindowThatCannotBeMadeEndsTheSaveInAReport) {
  Open();
  const std::string old = "the teacher's old pack, byte for byte";
  WriteBytes(Path("room.zip"), old);
  const std::string named = SetFileName;
  const std::string shownName = AnsiTextOf(C("Edit1"));
  NamePhotoThenHeldRecording();
  ProgressWindowRefused refused;
  std::wstring report;
  std::thread person([&] {
    BlockingDisk::WaitUntil([] { return ProgressWindowRefused::Refused(); });
    disk_.Release(name_);
    HWND box = nullptr;
    if (!BlockingDisk::WaitUntil([&] { return (box = FindBox(kAppTitle)) != nullptr; })) return;
    report = TextOf(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });

  PressAndChoose(C("Button10"), Path("room.zip"));
  person.join();

  EXPECT_TRUE(ProgressWindowRefused::Refused());
  EXPECT_EQ(report, L"進み具合を示すウィンドウを作れませんでした.");
  EXPECT_EQ(ReadBytes(Path("room.zip")), old);
  EXPECT_EQ(SetFileName, named);
  EXPECT_EQ(AnsiTextOf(C("Edit1")), shownName);
  EXPECT_TRUE(BlockingDisk::WaitUntil([&] { return !AnyTemporaryFileLeft(); }));
  EXPECT_TRUE(IsWindowEnabled(Form()));
}

// Esc from the keyboard cancels as the button does, and the window is active
// again afterwards, so that her next key reaches it.
TEST_F(PackSaveTest, EscCancelsTheSaveAndTheWindowIsActiveAgain) {
  Open();
  const std::string old = "the teacher's old pack, byte for byte";
  WriteBytes(Path("room.zip"), old);
  NamePhotoThenHeldRecording();
  std::atomic<bool> gone{false};
  SaveWatch watch(Form(), disk_, name_, [&](HWND) {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    gone = BlockingDisk::WaitUntil([] { return FindProgressWindow() == nullptr; });
  });

  PressAndChoose(C("Button10"), Path("room.zip"));
  watch.Finish();

  EXPECT_TRUE(gone) << "Esc did not end the wait";
  EXPECT_EQ(ReadBytes(Path("room.zip")), old);
  EXPECT_EQ(FindProgressWindow(), nullptr);
  EXPECT_EQ(GetActiveWindow(), Form());
  EXPECT_EQ(GetForegroundWindow(), Form());
}

}  // namespace
}  // namespace efx::test
