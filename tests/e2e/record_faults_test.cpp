// teacher.ini meeting faults, with efxtune.exe driven from outside: a device
// name as the recorded set file, a recorded set file whose open waits, and
// two copies quitting at the same moment.
#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "support/ansi_wide.h"
#include "support/blocking_disk.h"
#include "support/scratch_folder.h"

namespace efx::test {
namespace {

using namespace remote;

const std::array<std::string, 6> kDefaultSet = {"default",      "seikai.bmp",   "seikai.wav",
                                                "machigai.bmp", "machigai.wav", "mascotd.bmp"};
constexpr wchar_t kQuitCaption[] = L"警告";
constexpr wchar_t kAppTitle[] = L"計算練習効果変更";

std::string Record(const std::string& name) {
  return "[TEACHERFILE]\r\nteachername=" + name + "\r\n";
}

class RecordFaultsTest : public ::testing::Test {
 protected:
  // efxtune.exe in the start folder, its window found.
  std::unique_ptr<Process> Start(HWND& form) {
    auto run = std::make_unique<Process>(InBuildDir("efxtune.exe"), start_.Path());
    form = run->Started() ? WaitForTopWindow(run->Id(), nullptr, kForm1Caption) : nullptr;
    return run;
  }

  // The window, on a record whose file it could not open; for one found
  // nowhere (missing), its box naming it is read and answered first.
  std::unique_ptr<Process> StartWithNoFile(std::optional<RemoteForm1>& form,
                                           const std::string& missing = {}) {
    HWND window = nullptr;
    std::unique_ptr<Process> run = Start(window);
    if (!window) return run;
    form.emplace(window);
    if (form->Missing() != "" || !WaitForAnsiText(form->Edit1, "no file")) form.reset();
    if (!form || missing.empty()) return run;
    MessageBoxView box = WaitForMessageBox(run->Id(), kAppTitle);
    EXPECT_NE(box.text.find(Wide(missing)), std::wstring::npos) << Ansi(box.text);
    if (box.box) Press(ChildWithText(box.box, L"Button", L"OK"));
    if (!box.box || !WaitUntil([&] { return !IsWindow(box.box); })) form.reset();
    return run;
  }

  // The quit button, then OK to its question once asked has looked at it.
  static void ConfirmQuit(
      const Process& run, const RemoteForm1& form, const std::function<void()>& asked = [] {}) {
    Press(form.Button1);
    MessageBoxView question = WaitForMessageBox(run.Id(), kQuitCaption);
    ASSERT_NE(question.box, nullptr);
    ASSERT_NO_FATAL_FAILURE(asked());
    Press(ChildWithText(question.box, L"Button", L"OK"));
  }

  ScratchFolder start_;
};

struct DeviceCase {
  const char* name;
  bool isNull;
};

class DeviceRecordTest : public RecordFaultsTest,
                         public ::testing::WithParamInterface<DeviceCase> {};

// A serial port as the set file would wait for ever before the window
// appears; the null device reads as an empty file. (The other devices are
// StartUpTest's rows.)
TEST_P(DeviceRecordTest, WindowAppearsWithNoFileAndTheDefaults) {
  WriteBytes(start_.Dir() + "teacher.ini", Record(GetParam().name));
  HWND window = nullptr;
  std::unique_ptr<Process> run = Start(window);
  ASSERT_NE(window, nullptr) << "no window within the usual time";
  RemoteForm1 form(window);
  ASSERT_EQ(form.Missing(), "");
  if (GetParam().isNull) {
    EXPECT_TRUE(WaitForAnsiText(form.Edit1, GetParam().name)) << AnsiText(form.Edit1);
    EXPECT_EQ(form.FieldTexts(), (std::array<std::string, 6>{}));
  } else {
    EXPECT_TRUE(WaitForAnsiText(form.Edit1, "no file")) << AnsiText(form.Edit1);
    EXPECT_EQ(form.FieldTexts(), kDefaultSet);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceRecordTest,
                         ::testing::Values(DeviceCase{"COM1", false}, DeviceCase{"NUL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recorded set file on a server out of reach: the window appears while its
// open still waits, with "no file" and the defaults, and keeps them once the
// open comes back.
TEST_F(RecordFaultsTest, RecordedFileWhoseOpenWaitsStillGivesTheWindow) {
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  const BlockingDiskState before = disk.State();
  WriteBytes(start_.Dir() + "teacher.ini", Record(disk.Blocked(name)));

  HWND window = nullptr;
  std::unique_ptr<Process> run = Start(window);
  const BlockingDiskState during = disk.State();
  disk.Release(name);

  ASSERT_NE(window, nullptr) << "no window while the open waits";
  EXPECT_EQ(during.waiting, 1) << "the open no longer waited";
  RemoteForm1 form(window);
  ASSERT_EQ(form.Missing(), "");
  EXPECT_TRUE(WaitForAnsiText(form.Edit1, "no file")) << AnsiText(form.Edit1);
  EXPECT_EQ(form.FieldTexts(), kDefaultSet);
  EXPECT_TRUE(BlockingDisk::WaitUntil([&] {
    const BlockingDiskState now = disk.State();
    return now.opened > before.opened && now.closed == now.opened;
  })) << "the late open was not closed";
  EXPECT_EQ(AnsiText(form.Edit1), "no file");
  EXPECT_EQ(form.FieldTexts(), kDefaultSet);
}

// A recorded set file whose open gave up (a share waking up) or that is found
// nowhere (a stick not put in; its box names it) is not lost by a confirmed
// quit: it stays recorded until the teacher loads, saves or initialises
// another.
TEST_F(RecordFaultsTest, AQuitKeepsARecordWhoseOpenTimedOutUntilAnotherIsTaken) {
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string other = start_.Dir() + "other.nam";
  const std::string saved = start_.Dir() + "saved.nam";
  WriteBytes(other, "");
  enum class Then { Nothing, Initialise, Load, Save };
  struct Case {
    const char* name;
    bool blocked;  // else the record names a file that is gone
    Then then;
    std::string recorded;  // after the quit; empty for the blocked name
  };
  const Case cases[] = {
      {"timed out", true, Then::Nothing, ""},
      {"timed out, then initialised", true, Then::Initialise, "no file"},
      {"timed out, then another loaded", true, Then::Load, other},
      {"timed out, then saved", true, Then::Save, saved},
      {"gone", false, Then::Nothing, ""},
      {"gone, then another loaded", false, Then::Load, other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = disk.NewBlockedName();
    const std::string record = c.blocked ? disk.Blocked(name) : start_.Dir() + "gone.nam";
    WriteBytes(start_.Dir() + "teacher.ini", Record(record));
    std::optional<RemoteForm1> shown;
    std::unique_ptr<Process> run = StartWithNoFile(shown, c.blocked ? "" : record);
    ASSERT_TRUE(shown) << "no window showing \"no file\"";
    const RemoteForm1& form = *shown;
    disk.Release(name);
    if (c.then == Then::Initialise) Press(form.Button3);
    if (c.then == Then::Load || c.then == Then::Save) {
      Press(c.then == Then::Load ? form.Button4 : form.Button10);
      HWND dialog = WaitForFileDialog(run->Id());
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(ChooseFile(dialog, Wide(c.then == Then::Load ? other : saved)));
      ASSERT_TRUE(WaitForAnsiText(form.Edit1, c.recorded)) << AnsiText(form.Edit1);
    }
    ASSERT_NO_FATAL_FAILURE(ConfirmQuit(*run, form));
    DWORD code = 1;
    ASSERT_TRUE(run->WaitForExit(code));
    EXPECT_EQ(ReadBytes(start_.Dir() + "teacher.ini"),
              Record(c.recorded.empty() ? record : c.recorded));
  }
}

// A confirmed quit while the recorded set file's open still waits ends the
// program at once, keeps that record, and leaves no other file behind.
TEST_F(RecordFaultsTest, AConfirmedQuitEndsTheProgramWhileTheRecordedFileStillWaitsToOpen) {
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  const int waitingBefore = disk.State().waiting;
  WriteBytes(start_.Dir() + "teacher.ini", Record(disk.Blocked(name)));
  std::optional<RemoteForm1> shown;
  std::unique_ptr<Process> run = StartWithNoFile(shown);
  ASSERT_TRUE(shown) << "no window showing \"no file\"";
  const RemoteForm1& form = *shown;
  ASSERT_NO_FATAL_FAILURE(ConfirmQuit(*run, form, [&] {
    ASSERT_EQ(disk.State().waiting, waitingBefore + 1) << "the open no longer waits";
  }));
  DWORD code = 1;
  EXPECT_TRUE(run->WaitForExit(code)) << "the program waited for the open";
  disk.Release(name);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ReadBytes(start_.Dir() + "teacher.ini"), Record(disk.Blocked(name)));
  EXPECT_EQ(FilesIn(start_.Dir()), std::vector<std::string>{"teacher.ini"});
}

// The load button reads the chosen name the same way: a serial port gives
// "no file" at once and the window keeps answering.
TEST_F(RecordFaultsTest, LoadingASerialPortGivesNoFile) {
  HWND window = nullptr;
  std::unique_ptr<Process> run = Start(window);
  ASSERT_NE(window, nullptr);
  RemoteForm1 form(window);
  ASSERT_EQ(form.Missing(), "");
  Type(form.fieldBoxes[0], L"kept");
  ASSERT_TRUE(WaitForAnsiText(form.fieldBoxes[0], "kept"));
  Press(form.Button4);
  MessageBoxView unsaved = WaitForMessageBox(run->Id(), L"保存の確認");
  ASSERT_NE(unsaved.box, nullptr) << "the typed name is not saved";
  Press(ChildWithText(unsaved.box, L"Button", L"保存しない"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(unsaved.box); }));
  HWND dialog = WaitForFileDialog(run->Id());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(ChooseFile(dialog, L"COM1"));
  EXPECT_TRUE(WaitForAnsiText(form.Edit1, "no file")) << AnsiText(form.Edit1);
  DWORD_PTR ignored = 0;
  EXPECT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored));
  EXPECT_EQ(AnsiText(form.fieldBoxes[0]), "kept");
}

// 100 keys of 1000 bytes in a section of their own, kept as the profile
// service writes them: a rewrite takes long enough to meet the other copy.
std::string RecordWithOtherSection(const std::string& name) {
  std::string ini = "[OTHER]\r\n";
  for (int n = 0; n < 100; ++n) {
    ini += "key" + std::to_string(n) + "=" + std::string(1000, static_cast<char>('a' + n % 26)) +
           "\r\n";
  }
  return ini + Record(name);
}

// Two copies in the same folder, one showing each set file, are told OK on
// their quit question at the same moment: teacher.ini ends whole, holding
// the other section and one of the two names. The race itself is run twenty
// times by LastFileRecordTest, with programs that record without a window.
TEST_F(RecordFaultsTest, TwoCopiesQuittingTogetherLeaveOneWholeRecord) {
  const std::string ini = start_.Dir() + "teacher.ini";
  const std::array<std::string, 2> names = {start_.Dir() + "a.nam", start_.Dir() + "b.nam"};
  for (const std::string& name : names) WriteBytes(name, "");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::array<std::unique_ptr<Process>, 2> runs;
    std::array<HWND, 2> forms{};
    std::array<HWND, 2> oks{};
    for (int i = 0; i < 2; ++i) {
      WriteBytes(ini, RecordWithOtherSection(names[i]));
      runs[i] = Start(forms[i]);
      ASSERT_NE(forms[i], nullptr);
      RemoteForm1 form(forms[i]);
      ASSERT_TRUE(WaitForAnsiText(form.Edit1, names[i])) << AnsiText(form.Edit1);
      Press(form.Button1);
      MessageBoxView question = WaitForMessageBox(runs[i]->Id(), kQuitCaption);
      ASSERT_NE(question.box, nullptr);
      oks[i] = ChildWithText(question.box, L"Button", L"OK");
      ASSERT_NE(oks[i], nullptr);
    }
    Press(oks[0]);
    Press(oks[1]);
    // The window goes only once its record is written; a refused record
    // would keep it open behind the error report. (The process itself takes
    // seconds more to end under Wine.)
    for (HWND form : forms) {
      EXPECT_TRUE(WaitUntil([&] { return !IsWindow(form); })) << "a copy's record was refused";
    }
    const std::string after = ReadBytes(ini);
    EXPECT_TRUE(after == RecordWithOtherSection(names[0]) ||
                after == RecordWithOtherSection(names[1]))
        << "teacher.ini holds " << after.size() << " bytes, not a whole record";
    EXPECT_EQ(FilesIn(start_.Dir()), (std::vector<std::string>{"a.nam", "b.nam", "teacher.ini"}));
  }
}

}  // namespace
}  // namespace efx::test
