// Work not yet saved on the real window: every way that would lose it asks
// 保存する / 保存しない / キャンセル first, and nothing asks when nothing is
// unsaved. The save dialog proposes the file the table came from.
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "form_actions.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"

namespace efx::test {
namespace {

// The captions are all that tells the two questions apart from the file dialogs: any other dialog
// box counts as a file dialog.
constexpr wchar_t kSaveCaption[] = L"保存の確認";
constexpr wchar_t kQuitCaption[] = L"警告";

// What the save question showed.
struct Question {
  std::wstring text, yes, no, cancel;
  bool warningIcon = false;
};

// The teacher in front of the boxes, on her own thread while she lives: she
// answers the save question with `answer`, OKs the quit question, and hands
// every other dialog (the file dialogs) to `onDialog`, which cancels by default.
class Teacher {
 public:
  // The thread starts in the initialiser list, so onDialog_ has to be moved in before it; the
  // lambda handed over runs on that thread, not on the test's.
  explicit Teacher(int answer, std::function<void(HWND)> onDialog = Cancel)
      : onDialog_(std::move(onDialog)), thread_([this, answer] { Watch(answer); }) {}
  // Lets the loop finish the box in hand before joining. Tests close a scope round a Teacher to
  // have her gone before the next step.
  ~Teacher() {
    stop_ = true;
    thread_.join();
  }
  int Questions() const { return questions_; }
  int QuitQuestions() const { return quitQuestions_; }
  int Dialogs() const { return dialogs_; }
  // Returns a copy under the lock, as the strings are written on the other thread.
  Question Asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  // Looks for a dialog about every 10 ms. The test's thread is usually held inside the box's own
  // message loop meanwhile, so the answer has to come from here.
  void Watch(int answer) {
    while (!stop_) {
      if (HWND box = FindOwnWindow(L"#32770")) {
        const std::wstring caption = TextOf(box);
        if (caption == kSaveCaption) {
          // Text and count are taken before the answer is posted, so both are there once the box
          // closes and the test goes on.
          Read(box);
          ++questions_;
          // Posted rather than sent, so this thread doesn't wait through whatever the answer sets
          // off in the window.
          PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        } else if (caption == kQuitCaption) {
          ++quitQuestions_;
          PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else {
          ++dialogs_;
          // The dialog can be found before its controls are up; onDialog_ may read or use the file
          // name, so its field must show first, within 5 s.
          WaitUntil([&] { return IsWindowVisible(FileNameField(box)); }, 5000);
          onDialog_(box);
        }
        // Without this wait the next round could find the same box still closing and count it
        // twice.
        WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000);
      }
      Sleep(10);
    }
  }
  void Read(HWND box) {
    std::lock_guard lock(mutex_);
    asked_.text = TextOf(GetDlgItem(box, 0xFFFF));
    asked_.yes = TextOf(GetDlgItem(box, IDYES));
    asked_.no = TextOf(GetDlgItem(box, IDNO));
    asked_.cancel = TextOf(GetDlgItem(box, IDCANCEL));
    HWND icon = GetDlgItem(box, 0x0440);
    // LoadIconW with no module gives the shared system icon, so comparing handles is enough.
    asked_.warningIcon = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)) ==
                         LoadIconW(nullptr, IDI_WARNING);
  }

  std::function<void(HWND)> onDialog_;
  std::atomic<bool> stop_{false};
  // Counted on the Teacher's thread and read on the test's, hence atomic.
  std::atomic<int> questions_{0}, quitQuestions_{0}, dialogs_{0};
  std::mutex mutex_;
  Question asked_;
  // Declared last: members are built in this order, and the thread uses those above as soon as it
  // starts.
  std::thread thread_;
};

enum class Way { CloseButton, AltF4, Load, Initialise, Drop };

const char* NameOf(Way way) {
  // Indexed by the enum's value, so the order must match Way.
  constexpr const char* kNames[] = {"×", "Alt+F4", "読込み", "初期化", "a drop"};
  return kNames[static_cast<int>(way)];
}

class UnsavedWorkTest : public FormTest {
 protected:
  std::string Path(const std::string& name) const { return folder_.Dir() + name; }
  // Starts on mine.nam, recorded at the last quit. Should the start's open
  // not come back within its limit on a busy machine, 読込み loads it.
  void OpenOnMine() {
    WriteBytes(Path("mine.nam"), SetFileBytes("mine"));
    WriteBytes(Path("other.nam"), SetFileBytes("other"));
    // The record has to be on disk before Open, which reads it to find the file to start on.
    WriteBytes(Path("teacher.ini"), "[TEACHERFILE]\r\nteachername=" + Path("mine.nam") + "\r\n");
    Open();
    if (SetFileName != Path("mine.nam")) PressAndChoose(C("Button4"), Path("mine.nam"));
    ASSERT_EQ(SetFileName, Path("mine.nam"));
  }
  // Changes the table through the box, as typing would, so that it no longer matches mine.nam.
  void Edit() { SetWindowTextA(C("Edit2"), "changed"); }
  // A set file dropped on the window, away from the path boxes.
  void DropOther() { DropOnForm(Form(), Path("other.nam")); }
  void AltF4() {
    // SendInput goes to whichever window is in front, so the form must be there first.
    SetForegroundWindow(Form());
    INPUT keys[4] = {};
    for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
    // Four events in order: Alt down, F4 down, F4 up, Alt up. Entries 2 and 3 are the releases.
    keys[0].ki.wVk = keys[3].ki.wVk = VK_MENU;
    keys[1].ki.wVk = keys[2].ki.wVk = VK_F4;
    keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
    // The keys arrive through the message queue, so the close and its question happen while this
    // pumps.
    Pump(Form(), 200);
  }
  void Take(Way way) {
    switch (way) {
      case Way::CloseButton:
        // Returns only once the close is done or refused, the question included; without a Teacher
        // alive to answer, it would hang here.
        SendMessageW(Form(), WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Way::AltF4:
        AltF4();
        break;
      case Way::Load:
        Press(C("Button4"));
        break;
      case Way::Initialise:
        Press(C("Button3"));
        break;
      case Way::Drop:
        DropOther();
        break;
    }
    // A way that closes has destroyed the window by now, leaving nothing to pump for.
    if (IsWindow(Form())) Pump(Form(), 50);
  }
  // The ways after which the window is expected gone unless the question is cancelled; the others
  // leave it open.
  bool Closes(Way way) const { return way == Way::CloseButton || way == Way::AltF4; }
};

constexpr Way kWays[] = {Way::CloseButton, Way::AltF4, Way::Load, Way::Initialise, Way::Drop};

// One window goes through all five ways: a cancel must leave the edit unsaved, so each later way
// has to ask again.
TEST_F(UnsavedWorkTest, EveryWayThatWouldLoseWorkAsksAndCancelKeepsEverything) {
  OpenOnMine();
  Edit();
  // Taken after the edit, since the edited table is what must survive.
  const SetTableArray edited = SetTable;
  const std::string record = ReadBytes(Path("teacher.ini"));
  for (Way way : kWays) {
    Teacher teacher(IDCANCEL);
    Take(way);
    EXPECT_EQ(teacher.Questions(), 1) << NameOf(way);
    EXPECT_EQ(teacher.Dialogs(), 0) << NameOf(way) << ": nothing goes on after キャンセル";
    ASSERT_TRUE(IsWindow(Form())) << NameOf(way);
    EXPECT_TRUE(SetTable == edited) << NameOf(way);
    EXPECT_EQ(AnsiTextOf(C("Edit2")), "changed") << NameOf(way);
    EXPECT_EQ(AnsiTextOf(C("Edit1")), Path("mine.nam")) << NameOf(way);
    const Question asked = teacher.Asked();
    EXPECT_EQ(asked.yes, L"保存する");
    EXPECT_EQ(asked.no, L"保存しない");
    EXPECT_EQ(asked.cancel, L"キャンセル");
    EXPECT_TRUE(asked.warningIcon);
    EXPECT_NE(asked.text.find(L"保存されていません"), std::wstring::npos) << asked.text;
  }
  // Neither the set file nor the record may be touched by a cancelled question.
  EXPECT_EQ(ReadBytes(Path("mine.nam")), SetFileBytes("mine"));
  EXPECT_EQ(ReadBytes(Path("teacher.ini")), record);
}

// Each way gets a fresh window, because going on either closes it or may replace the table.
TEST_F(UnsavedWorkTest, DontSaveGoesOnAsWithNothingUnsaved) {
  for (Way way : kWays) {
    OpenOnMine();
    // Kept so that the window can still be checked after a close.
    HWND form = Form();
    Edit();
    {
      Teacher teacher(IDNO);
      Take(way);
      EXPECT_EQ(teacher.Questions(), 1) << NameOf(way);
      // Only 読込み goes on to a file dialog, which the Teacher cancels.
      EXPECT_EQ(teacher.Dialogs(), way == Way::Load ? 1 : 0) << NameOf(way);
    }
    EXPECT_EQ(IsWindow(form) != FALSE, !Closes(way)) << NameOf(way);
    if (way == Way::Initialise) {
      EXPECT_EQ(AnsiTextOf(C("Edit2")), "default");
    }
    if (way == Way::Drop) {
      EXPECT_EQ(SetFileName, Path("other.nam"));
    }
    EXPECT_EQ(RecordIn(folder_.Dir()), Path("mine.nam")) << NameOf(way) << ": no record is written";
    EXPECT_EQ(ReadBytes(Path("mine.nam")), SetFileBytes("mine")) << NameOf(way);
    form_.reset();
  }
}

// 保存する saves where the table came from, with the save dialog's Enter;
// a save she cancels keeps the window and the work.
TEST_F(UnsavedWorkTest, SaveWritesTheOpenFileFirstAndACancelledSaveStops) {
  OpenOnMine();
  Edit();
  {
    // Says 保存する, then cancels the save dialog that follows, as onDialog is left at its default.
    Teacher cancels(IDYES);
    SendMessageW(Form(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(cancels.Dialogs(), 1);
  }
  ASSERT_TRUE(IsWindow(Form())) << "the save was cancelled";
  EXPECT_EQ(ReadBytes(Path("mine.nam")), SetFileBytes("mine"));

  std::wstring proposed;
  HWND form = Form();
  // Notes the proposed name, then presses the dialog's OK without typing, so the save goes to
  // whatever was proposed.
  Teacher saves(IDYES, [&](HWND dialog) {
    proposed = ControlText(FileNameField(dialog));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  });
  SendMessageW(form, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(form));
  EXPECT_EQ(saves.Questions(), 1);
  EXPECT_NE(proposed.find(L"mine.nam"), std::wstring::npos) << Ansi(proposed);
  // The edit stands on a line of its own in the file, so it was saved before the window closed.
  EXPECT_NE(ReadBytes(Path("mine.nam")).find("\r\nchanged\r\n"), std::string::npos);
}

// Runs four histories through five ways, twenty windows in all, each expected to go ahead unasked.
TEST_F(UnsavedWorkTest, NothingAsksWhenTheTableIsTheFileLoadedOrSaved) {
  const char* const cases[] = {"just loaded", "edited and typed back", "edited and saved",
                               "another set shown"};
  for (const char* name : cases) {
    const std::string before = name;
    for (Way way : kWays) {
      OpenOnMine();
      if (before != "just loaded" && before != "another set shown") Edit();
      // Puts back the text mine.nam holds there: unsaved means different from the file, not merely
      // touched.
      if (before == "edited and typed back") SetWindowTextA(C("Edit2"), "mine1_0");
      if (before == "edited and saved") PressAndChoose(C("Button10"), Path("saved.nam"));
      // Showing another set refills the boxes, which must not pass for an edit.
      if (before == "another set shown") form_->SpinEdit1.SetValue(7);
      HWND form = Form();
      {
        // Expected to find no question; should one come, cancelling it lets the test fail rather
        // than hang.
        Teacher teacher(IDCANCEL);
        Take(way);
        EXPECT_EQ(teacher.Questions(), 0) << name << ", " << NameOf(way);
      }
      EXPECT_EQ(IsWindow(form) != FALSE, !Closes(way)) << name << ", " << NameOf(way);
      form_.reset();
    }
  }
}

// The quit question comes once either way and is always OKed; IDCANCEL answers only the save
// question, so the first press closes the window only when nothing is unsaved.
TEST_F(UnsavedWorkTest, QuitKeepsItsQuestionAndAsksToSaveOnlyWhenSomethingIsUnsaved) {
  for (bool unsaved : {false, true}) {
    OpenOnMine();
    if (unsaved) Edit();
    HWND form = Form();
    {
      Teacher teacher(IDCANCEL);
      Press(C("Button1"));
      EXPECT_EQ(teacher.QuitQuestions(), 1) << unsaved;
      EXPECT_EQ(teacher.Questions(), unsaved ? 1 : 0);
    }
    EXPECT_EQ(IsWindow(form) != FALSE, unsaved) << "キャンセル to the save question stays";
    if (unsaved) {
      // The first Teacher would cancel again, so a second one declines the save and lets the quit
      // through.
      Teacher teacher(IDNO);
      Press(C("Button1"));
      EXPECT_FALSE(IsWindow(form));
    }
    EXPECT_EQ(RecordIn(folder_.Dir()), Path("mine.nam"));
    form_.reset();
  }
}

// The file the table came from, not the one last chosen in the dialog; a new
// table proposes no name.
TEST_F(UnsavedWorkTest, TheSaveDialogProposesTheOpenFile) {
  OpenOnMine();
  // Opens the save dialog, reads the name it proposes and cancels, so it can be called repeatedly
  // without saving.
  const auto proposed = [&] {
    DialogOpening seen;
    PressWithDialog(C("Button10"), [&](HWND dialog) {
      seen = Observe(dialog);
      Cancel(dialog);
    });
    return seen.fileName;
  };
  EXPECT_EQ(proposed(), L"mine.nam");
  // Saves under another name, then loads other.nam, so that the last name chosen for saving and
  // the open file differ.
  PressAndChoose(C("Button10"), Path(Ansi(L"２年生.nam")));
  PressAndChoose(C("Button4"), Path("other.nam"));
  EXPECT_EQ(proposed(), L"other.nam") << "not ２年生.nam, last chosen in the save dialog";
  // The table still matches other.nam here, so 初期化 asks nothing and needs no Teacher.
  Press(C("Button3"));
  EXPECT_EQ(proposed(), L"");
}

}  // namespace
}  // namespace efx::test
