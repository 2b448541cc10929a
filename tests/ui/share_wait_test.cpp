// Every wait of the real window for a read of a share that stopped answering
// (the blocking disk's held files): a load by the button or a drop, of a set
// file or a pack, the start's load of the record or of a file named on the
// command line, the look at an old pack before a save over it, and a pack
// save. The window answers and can be closed throughout, and ｷｬﾝｾﾙ ends the
// wait while the read still waits, with the table, the name, the record and
// the files as they were.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "form_actions.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "startup/last_file_record.h"
#include "support/blocking_disk.h"
#include "support/test_media.h"

namespace efx::test {
namespace {

constexpr Field kMediaFields[] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                  Field::WrongSound, Field::NormalImage};

HWND FindWaitWindow() {
  return FindOwnWindow(L"EfxProgress");
}

// What the person at the screen saw during the wait.
struct Seen {
  bool waitShown = false;         // the wait's window, its ｷｬﾝｾﾙ visible
  bool answered = false;          // the window answered a message (10 s at most)
  bool formEnabled = false;       // so that its close still works
  bool setBoxesEnabled = true;    // the set could change meanwhile
  bool waitGone = false;          // after act, within 10 s
  int readsWaitingAfterLeft = 0;  // reads of the share still waiting once the wait had gone
};

// A watcher on a thread of its own: once a read of the share waits and the
// wait's window shows, it looks at the window, then does act (ｷｬﾝｾﾙ unless
// told otherwise) and waits for the wait to go; then the share answers.
class Watch {
 public:
  // waiting, when given, says that the window waits, else a read of the share.
  Watch(const BlockingDisk& disk, const std::string& name, std::function<HWND()> form,
        std::function<void(HWND wait)> act, std::function<bool()> waiting = nullptr)
      : thread_([=, this, &disk] {
          HWND wait = nullptr;
          BlockingDisk::WaitUntil([&] {
            return (waiting ? waiting() : disk.State().reading >= 1) &&
                   (wait = FindWaitWindow()) != nullptr;
          });
          if (wait) {
            HWND cancel = GetDlgItem(wait, IDCANCEL);
            seen_.waitShown = cancel && IsWindowVisible(cancel) && TextOf(cancel) == L"ｷｬﾝｾﾙ";
            DWORD_PTR result = 0;
            seen_.answered =
                SendMessageTimeoutW(form(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
            seen_.formEnabled = IsWindowEnabled(form());
            seen_.setBoxesEnabled = IsWindowEnabled(GetDlgItem(form(), panel2Id_));
            act(wait);
            seen_.waitGone = BlockingDisk::WaitUntil([] { return FindWaitWindow() == nullptr; });
            seen_.readsWaitingAfterLeft = waiting ? 1 : disk.State().reading;
          }
          disk.Release(name);
          done_ = true;
        }) {}
  ~Watch() { Finish(); }
  // On the window's thread, which answers the watcher meanwhile.
  const Seen& Finish() {
    while (!done_) PumpNoting(10);
    if (thread_.joinable()) thread_.join();
    return seen_;
  }
  // Handles this thread's messages for ms, noting a quit rather than losing it.
  void PumpNoting(DWORD ms) {
    for (ULONGLONG end = GetTickCount64() + ms; GetTickCount64() < end; Sleep(5)) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          quit_ = true;
          continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }
  bool QuitSeen() const { return quit_; }
  void SetPanel2Id(int id) { panel2Id_ = id; }

  static void PressCancel(HWND wait) { SendMessageW(GetDlgItem(wait, IDCANCEL), BM_CLICK, 0, 0); }

 private:
  Seen seen_;
  bool quit_ = false;
  std::atomic<int> panel2Id_{0};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class ShareWaitTest : public FormTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(disk_.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
    static int count = 0;
    name_ = "wait." + std::to_string(GetCurrentProcessId()) + "." +
            std::to_string(GetTickCount64()) + "." + std::to_string(++count);
  }
  std::string Path(const std::string& name) const { return folder_.Dir() + name; }
  std::string Held(const char* file) const { return disk_.Held(name_, file); }

  // The files, the table and what the window shows, before the wait.
  struct State {
    SetTableArray table;
    std::string fileName, shown, recordFile, pack;
  };
  State Now() const {
    return {SetTable, SetFileName, AnsiTextOf(C("Edit1")), ReadBytes(Path("teacher.ini")),
            ReadBytes(Path("room.zip"))};
  }
  void ExpectUnchanged(const State& before) const {
    EXPECT_TRUE(SetTable == before.table) << "the table changed";
    EXPECT_EQ(SetFileName, before.fileName);
    EXPECT_EQ(AnsiTextOf(C("Edit1")), before.shown);
    EXPECT_EQ(ReadBytes(Path("teacher.ini")), before.recordFile);
    EXPECT_EQ(ReadBytes(Path("room.zip")), before.pack);
  }
  bool NoTemporaryFileLeft() const {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Path("~*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    FindClose(search);
    return false;
  }
  void ExpectWaitedAndLeft(const Seen& seen) {
    EXPECT_TRUE(seen.waitShown) << "no wait with ｷｬﾝｾﾙ was seen";
    EXPECT_TRUE(seen.answered) << "the window did not answer while the read waited";
    EXPECT_TRUE(seen.formEnabled) << "the window could not be closed while it waited";
    EXPECT_FALSE(seen.setBoxesEnabled) << "the set could change while the window waited";
    EXPECT_TRUE(seen.waitGone) << "the wait did not end";
    EXPECT_GE(seen.readsWaitingAfterLeft, 1) << "the wait ended only once the read came back";
    EXPECT_EQ(FindWaitWindow(), nullptr);
  }
  // Set 1 names a held recording, no other row a file.
  void NameHeldRecording() {
    for (int set = 0; set < kSetCount; ++set) {
      for (Field field : kMediaFields) SetAt(set)[field].Assign("");
    }
    SetAt(1)[Field::CorrectSound].Assign(Held("voice.m4a"));
    SetAt(1)[Field::CorrectImage].Assign(Path("gone.bmp"));
  }

  BlockingDisk disk_;
  std::string name_;
};

struct ActionCase {
  const char* name;
  const char* heldFile;
  // Starts what waits on the window, as the teacher does; returns once the
  // wait has ended.
  void (*act)(ShareWaitTest& test, HWND form, const std::string& held, const std::string& local);
  bool namesHeldRecording;  // the sets name a held file first
};

class ShareWaitActionTest : public ShareWaitTest,
                            public ::testing::WithParamInterface<ActionCase> {};

const ActionCase kActions[] = {
    {"LoadButtonSetFile", "teacher.nam",
     [](ShareWaitTest&, HWND, const std::string& held, const std::string&) {
       PressAndChoose(ui::Form1->Control("Button4"), held);
     },
     false},
    {"LoadButtonPack", "explorer.zip",
     [](ShareWaitTest&, HWND, const std::string& held, const std::string&) {
       PressAndChoose(ui::Form1->Control("Button4"), held);
     },
     false},
    {"DropSetFile", "teacher.nam",
     [](ShareWaitTest&, HWND form, const std::string& held, const std::string&) {
       DropOnForm(form, held);
     },
     false},
    {"DropPack", "explorer.zip",
     [](ShareWaitTest&, HWND form, const std::string& held, const std::string&) {
       DropOnForm(form, held);
     },
     false},
    {"LookAtOldPack", "explorer.zip",
     [](ShareWaitTest&, HWND, const std::string& held, const std::string&) {
       PressAndChoose(ui::Form1->Control("Button10"), held);
     },
     false},
    {"PackSave", "voice.m4a",
     [](ShareWaitTest&, HWND, const std::string&, const std::string& local) {
       PressAndChoose(ui::Form1->Control("Button10"), local);
     },
     true},
};

TEST_P(ShareWaitActionTest, TheWindowAnswersAndACancelEndsTheWaitWithNothingChanged) {
  const ActionCase& action = GetParam();
  WriteBytes(Path("room.zip"), "the teacher's old pack, byte for byte");
  WriteBytes(Path("teacher.ini"), "[TEACHERFILE]\r\nteachername=" + Path("mine.nam") + "\r\n");
  WriteBytes(Path("mine.nam"), SetFileBytes("mine"));
  Open();
  ui::Form1 = form_.get();
  if (action.namesHeldRecording) NameHeldRecording();
  const State before = Now();
  Watch watch(
      disk_, name_, [this] { return Form(); }, Watch::PressCancel);
  watch.SetPanel2Id(GetDlgCtrlID(C("Panel2")));

  action.act(*this, Form(), Held(action.heldFile), Path("room.zip"));
  const Seen& seen = watch.Finish();

  ExpectWaitedAndLeft(seen);
  ExpectUnchanged(before);
  EXPECT_TRUE(BlockingDisk::WaitUntil([&] { return NoTemporaryFileLeft(); }))
      << "the save's unfinished file stayed";
  EXPECT_TRUE(IsWindowEnabled(C("Panel2")));
  EXPECT_TRUE(IsWindowEnabled(C("Button4")));
}

INSTANTIATE_TEST_SUITE_P(Waits, ShareWaitActionTest, ::testing::ValuesIn(kActions),
                         [](const auto& info) { return std::string(info.param.name); });

// The start's load, of the record or of a file named on the command line,
// goes on once the window shows; walked away from, the window keeps the
// defaults and "no file", and a quit records the file as before.
struct StartCase {
  const char* name;
  const char* heldFile;
  bool fromRecord;
};

class ShareWaitStartTest : public ShareWaitTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ShareWaitStartTest, TheWindowShowsAndACancelKeepsTheDefaultsAndTheRecordedFile) {
  const StartCase& start = GetParam();
  const std::string held = Held(start.heldFile);
  if (start.fromRecord) {
    WriteBytes(Path("teacher.ini"), "[TEACHERFILE]\r\nteachername=" + held + "\r\n");
  }
  form_ = std::make_unique<ui::TForm1>(ui::InitApplication(kAppTitle),
                                       start.fromRecord ? std::nullopt : std::optional(held));
  Watch watch(
      disk_, name_, [this] { return Form(); }, Watch::PressCancel);
  watch.SetPanel2Id(GetDlgCtrlID(C("Panel2")));

  form_->Show();
  const Seen& seen = watch.Finish();

  ExpectWaitedAndLeft(seen);
  SetTableArray defaults;
  FillWithDefaults(defaults);
  EXPECT_TRUE(SetTable == defaults) << "the table is not the defaults";
  EXPECT_EQ(AnsiTextOf(C("Edit1")), kNoFile);
  // Named on the command line, the record is the program folder's.
  if (start.fromRecord) {
    WriteLastFileRecord();
    EXPECT_EQ(RecordIn(folder_.Dir()), held) << "a quit would record another file";
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, ShareWaitStartTest,
                         ::testing::Values(StartCase{"RecordSetFile", "teacher.nam", true},
                                           StartCase{"RecordPack", "explorer.zip", true},
                                           StartCase{"NamedSetFile", "teacher.nam", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The caption's close during a wait ends the wait at once, then closes the
// window as it would have.
TEST_F(ShareWaitTest, TheCaptionsCloseDuringAWaitClosesTheWindow) {
  Open();
  ui::Form1 = form_.get();
  form_->QuitWhenClosed();
  Watch watch(
      disk_, name_, [this] { return Form(); },
      [this](HWND) { PostMessageW(Form(), WM_SYSCOMMAND, SC_CLOSE, 0); });
  watch.SetPanel2Id(GetDlgCtrlID(C("Panel2")));
  const HWND form = Form();

  PressAndChoose(C("Button4"), Held("teacher.nam"));
  const Seen& seen = watch.Finish();
  for (int i = 0; i < 100 && !watch.QuitSeen(); ++i) watch.PumpNoting(20);

  ExpectWaitedAndLeft(seen);
  EXPECT_FALSE(IsWindow(form)) << "the window stayed";
  EXPECT_TRUE(watch.QuitSeen()) << "no quit followed";
}

// The window's apply while another apply holds the drill's folder: the window
// answers, and a cancel puts nothing in place and says so.
TEST_F(ShareWaitTest, AnApplyWaitingForTheFolderAppliesNothingAtACancelAndSaysSo) {
  Open();
  ui::Form1 = form_.get();
  WriteBytes(Path("own.bmp"), ReadBytes(TestMedia("photo.jpg")));
  SetAt(CurrentSet)[Field::CorrectImage].Assign(Path("own.bmp"));
  HANDLE held = CreateFileA(Path("efxtune.lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::wstring said;
  BoxAnswerer box(kAppTitle, [&](HWND shown) {
    said = TextOf(GetDlgItem(shown, 0xFFFF));
    PostMessageW(shown, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Watch watch(
      disk_, name_, [this] { return Form(); }, Watch::PressCancel, [] { return true; });
  watch.SetPanel2Id(GetDlgCtrlID(C("Panel2")));

  PressKey(Form(), VK_F5);
  const Seen& seen = watch.Finish();
  box.Finish();
  CloseHandle(held);

  ExpectWaitedAndLeft(seen);
  EXPECT_NE(said.find(L"入れ替えていません"), std::wstring::npos) << Ansi(said);
  for (const char* applied : {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav", "mascot.bmp"}) {
    EXPECT_EQ(GetFileAttributesA(Path(applied).c_str()), INVALID_FILE_ATTRIBUTES) << applied;
  }
  EXPECT_TRUE(NoTemporaryFileLeft());
}

}  // namespace
}  // namespace efx::test
