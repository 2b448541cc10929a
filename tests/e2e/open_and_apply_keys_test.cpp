// The keys of efxtune.exe pressed on the real keyboard: F5 applies the set as
// the apply button does, from a box and from a button; F4 in a path box shows
// its picture or reports a sound that cannot be opened; the focus stays.
#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "controls/media_fixtures.h"
#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "support/blocking_disk.h"
#include "support/scratch_folder.h"
#include "ui/controls/picture_popup.h"

namespace efx::test {
namespace {

using namespace remote;
using Files = std::array<std::string, 5>;

// Set 1 at start: the built-in defaults, bare names found in the start folder.
const char* const kDefaultNames[5] = {"seikai.bmp", "seikai.wav", "machigai.bmp", "machigai.wav",
                                      "mascotd.bmp"};
const char* const kAppliedNames[5] = {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav",
                                      "mascot.bmp"};
constexpr SIZE kCorrectPicture{31, 17};
const std::string kDamagedWave("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24);

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string contents[5] = {BitmapBytes(kCorrectPicture.cx, kCorrectPicture.cy),
                                     WaveBytes(300), BitmapBytes(9, 9), kDamagedWave,
                                     BitmapBytes(3, 4)};
    for (int i = 0; i < 5; ++i) {
      WriteBytes(start_.Dir() + kDefaultNames[i], contents[i]);
      sources_[i] = contents[i];
    }
  }
  // Once all five are there; removed again for the next press.
  Files TakeApplied() {
    auto all = [&] {
      for (const char* name : kAppliedNames) {
        if (!FileExists(start_.Dir() + name)) return false;
      }
      return true;
    };
    Files files;
    if (!WaitUntil(all)) return files;
    for (int i = 0; i < 5; ++i) {
      files[i] = ReadBytes(start_.Dir() + kAppliedNames[i]);
      DeleteFileA((start_.Dir() + kAppliedNames[i]).c_str());
    }
    return files;
  }
  // A sound of the share that stopped answering, typed into the box that
  // then has the focus.
  static void TypeAndFocus(const RemoteForm1& form, HWND box, const std::string& path) {
    Type(box, std::wstring(path.begin(), path.end()));
    ASSERT_TRUE(WaitForAnsiText(box, path));
    Focus(form, box);
  }
  static void Focus(const RemoteForm1& form, HWND box) {
    const DWORD thread = GetWindowThreadProcessId(form.form, nullptr);
    ClickAt(box, {4, 4});
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == box; }));
  }

  ScratchFolder start_;
  Files sources_;
};

struct FocusCase {
  const char* name;
  int box;  // -1: Button1, where the focus is at start
};

void PrintTo(const FocusCase& c, std::ostream* os) {
  *os << c.name;
}

class ApplyKeyTest : public KeysTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(ApplyKeyTest, F5GivesTheFiveFilesTheApplyButtonGives) {
  Process run(InBuildDir("efxtune.exe"), start_.Path());
  ASSERT_TRUE(run.Started()) << GetLastError();
  RemoteForm1 form(WaitForTopWindow(run.Id(), nullptr, kForm1Caption));
  ASSERT_EQ(form.Missing(), "");
  DWORD thread = GetWindowThreadProcessId(form.form, nullptr);
  ClickAt(form.SpeedButton1, {24, 24});
  Files byButton = TakeApplied();
  ASSERT_EQ(byButton, sources_) << "the button applied set 1's files";

  HWND focused = form.Button1;
  if (GetParam().box >= 0) {
    focused = form.fieldBoxes[GetParam().box];
    ClickAt(focused, {4, 4});
  }
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == focused; }));
  auto boxes = form.FieldTexts();
  ASSERT_TRUE(PressRealKey(form.form, VK_F5)) << "efxtune is not the foreground window";

  EXPECT_EQ(TakeApplied(), byButton);
  EXPECT_EQ(FocusOf(thread), focused);
  EXPECT_EQ(form.FieldTexts(), boxes) << "F5 typed into a box";
  EXPECT_EQ(FindTopWindow(run.Id(), L"#32770", nullptr), nullptr) << "F5 pressed Button1";
}

INSTANTIATE_TEST_SUITE_P(From, ApplyKeyTest,
                         ::testing::Values(FocusCase{"Button1", -1}, FocusCase{"Edit5", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeysTest, F4InAPictureBoxShowsItsPictureAtFullSizeUntilEscape) {
  Process run(InBuildDir("efxtune.exe"), start_.Path());
  ASSERT_TRUE(run.Started()) << GetLastError();
  RemoteForm1 form(WaitForTopWindow(run.Id(), nullptr, kForm1Caption));
  ASSERT_EQ(form.Missing(), "");
  DWORD thread = GetWindowThreadProcessId(form.form, nullptr);
  HWND box = form.fieldBoxes[1];
  ClickAt(box, {4, 4});
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == box; }));

  ASSERT_TRUE(PressRealKey(form.form, VK_F4));
  HWND popup = WaitForTopWindow(run.Id(), ui::kPicturePopupClass, nullptr);
  ASSERT_NE(popup, nullptr) << "F4 showed no picture";
  RECT client{};
  GetClientRect(popup, &client);
  EXPECT_EQ(client.right, kCorrectPicture.cx);
  EXPECT_EQ(client.bottom, kCorrectPicture.cy);
  EXPECT_EQ(AnsiText(box), "seikai.bmp");

  ASSERT_TRUE(PressRealKey(popup, VK_ESCAPE));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(popup); })) << "Escape left the picture open";
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(thread) == box; })) << "the focus is not back";
}

TEST_F(KeysTest, F4InASoundBoxReportsASoundTheMediaLayerCannotOpen) {
  Process run(InBuildDir("efxtune.exe"), start_.Path());
  ASSERT_TRUE(run.Started()) << GetLastError();
  RemoteForm1 form(WaitForTopWindow(run.Id(), nullptr, kForm1Caption));
  ASSERT_EQ(form.Missing(), "");
  DWORD thread = GetWindowThreadProcessId(form.form, nullptr);
  HWND box = form.fieldBoxes[4];
  ClickAt(box, {4, 4});
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == box; }));

  ASSERT_TRUE(PressRealKey(form.form, VK_F4));
  MessageBoxView report = WaitForMessageBox(run.Id(), L"計算練習効果変更");
  ASSERT_NE(report.box, nullptr) << "F4 reported nothing";
  EXPECT_FALSE(report.text.empty());
  Press(GetDlgItem(report.box, IDOK));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(report.box); }));
  EXPECT_EQ(AnsiText(box), "machigai.wav");
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(thread) == box; })) << "the focus is not back";
}

// efxtune.exe with an MP3 of a share that stopped answering typed into the
// wrong answer's sound box, which has the focus: F4 on it starts a preview whose
// content check waits in a read.
class HeldSoundTest : public KeysTest {
 protected:
  void SetUp() override {
    KeysTest::SetUp();
    ASSERT_FALSE(disk_.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
    run_ = std::make_unique<Process>(InBuildDir("efxtune.exe"), start_.Path());
    ASSERT_TRUE(run_->Started()) << GetLastError();
    form_.emplace(WaitForTopWindow(run_->Id(), nullptr, kForm1Caption));
    ASSERT_EQ(form_->Missing(), "");
    ASSERT_NO_FATAL_FAILURE(
        TypeAndFocus(*form_, form_->fieldBoxes[4], disk_.Held(name_, "stereo.mp3")));
  }

  BlockingDisk disk_;
  const std::string name_ = disk_.NewBlockedName();
  const int readingBefore_ = disk_.State().reading;
  std::unique_ptr<Process> run_;
  std::optional<RemoteForm1> form_;
};

// As a teacher meets it: the window answers meanwhile, and closing it ends
// the program, cleanly, while the read waits.
TEST_F(HeldSoundTest, F4OnASoundOfAShareThatStoppedAnsweringHoldsNeitherTheWindowNorItsEnd) {
  ASSERT_TRUE(PressRealKey(form_->form, VK_F4));
  EXPECT_TRUE(WaitUntil([&] { return disk_.State().reading == readingBefore_ + 1; }))
      << "F4 started no read";
  DWORD_PTR ignored = 0;
  EXPECT_TRUE(SendMessageTimeoutW(form_->form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored))
      << "the window stopped answering";
  PostMessageW(form_->form, WM_CLOSE, 0, 0);
  // The typed path is not saved: the window asks first.
  MessageBoxView unsaved = WaitForMessageBox(run_->Id(), L"保存の確認");
  ASSERT_NE(unsaved.box, nullptr);
  Press(ChildWithText(unsaved.box, L"Button", L"保存しない"));
  DWORD code = 1;
  EXPECT_TRUE(run_->WaitForExit(code)) << "the program did not end";
  EXPECT_EQ(code, 0u);
  disk_.Release(name_);
}

// The held read, then another sound, then the quit button and OK: the program
// ends while the read still waits, and the start folder holds the teacher's
// files and the record only.
TEST_F(HeldSoundTest, AConfirmedQuitEndsTheProgramWhileASoundOfAShareIsStillBeingRead) {
  for (HWND box : {form_->fieldBoxes[4], form_->fieldBoxes[2]}) {
    ASSERT_NO_FATAL_FAILURE(Focus(*form_, box));
    ASSERT_TRUE(PressRealKey(form_->form, VK_F4));
    ASSERT_TRUE(WaitUntil([&] { return disk_.State().reading == readingBefore_ + 1; }))
        << "F4 started no read";
  }
  Press(form_->Button1);
  MessageBoxView question = WaitForMessageBox(run_->Id(), L"警告");
  ASSERT_NE(question.box, nullptr);
  ASSERT_EQ(disk_.State().reading, readingBefore_ + 1) << "the read no longer waits";
  Press(ChildWithText(question.box, L"Button", L"OK"));
  MessageBoxView unsaved = WaitForMessageBox(run_->Id(), L"保存の確認");
  ASSERT_NE(unsaved.box, nullptr) << "the typed path is not saved";
  Press(ChildWithText(unsaved.box, L"Button", L"保存しない"));
  DWORD code = 1;
  EXPECT_TRUE(run_->WaitForExit(code)) << "the program waited for the read";
  disk_.Release(name_);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(FilesIn(start_.Dir()),
            (std::vector<std::string>{"machigai.bmp", "machigai.wav", "mascotd.bmp", "seikai.bmp",
                                      "seikai.wav", "teacher.ini"}));
}

}  // namespace
}  // namespace efx::test
