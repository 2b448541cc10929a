// The command buttons: initialise, load, save, apply, help and the confirmed
// quit, each pressed on the real window with real files and real dialogs.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "controls/media_fixtures.h"
#include "form_actions.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "setfile/set_file_codec.h"
#include "support/unicode_text.h"
#include "ui/guide_text.h"

namespace efx::test {
namespace {

// Presses the command buttons of the window and follows each one into the set table, CurrentSet,
// SetFileName, the boxes and the files in the scratch folder. teacher.ini there is the record: it
// is read when the window opens and written by a confirmed quit, so a test puts it in place before
// Open and reads it back at the end. A question blocks the press that raises it, so its answerer
// is set up before the press and collected with Finish afterwards. CommandTest can start on a
// recorded file; ApplyTest adds source files to copy.
constexpr wchar_t kQuitCaption[] = L"警告";
constexpr wchar_t kQuitQuestion[] = L"終了します。(ファイルのセーブはしてありますか？)";

// Set k, field f of a set file written by these tests.
std::string FileField(int k, int f) {
  // FileField(0, 5) is template_field5 and FileField(3, 2) is set3_field2, so a value found in a
  // box or file tells which set and field it came from.
  return (k == 0 ? "template" : "set" + std::to_string(k)) + "_field" + std::to_string(f);
}

std::string SetFileBytes() {
  std::string bytes;
  for (int k = 0; k < kSetCount; ++k) {
    for (int f = 0; f < kFieldCount; ++f) bytes += FileField(k, f) + "\r\n";
  }
  return bytes;
}

class CommandTest : public FormTest {
 protected:
  std::string Path(const std::string& name) const { return folder_.Dir() + name; }
  std::string Box(int field) const { return FieldBox(*form_, field); }
  std::wstring Selector() const { return TextOf(C("SpinEdit1")); }
  void ExpectBoxesShow(int k, const std::string& why) const {
    for (int f = 0; f < kFieldCount; ++f) {
      EXPECT_EQ(Box(f), SetAt(k).fields[f].View()) << why << ", field " << f;
    }
  }
  // Starts on the recorded file; one that is not there gives "no file" and a
  // box naming it, answered here.
  void OpenWithRecord(const std::string& recorded) {
    // Written before Open, which reads it. An empty name counts as there, because naming no file
    // raises no box.
    WriteBytes(Path("teacher.ini"), "[TEACHERFILE]\r\nteachername=" + recorded + "\r\n");
    const bool there =
        recorded.empty() || GetFileAttributesA(recorded.c_str()) != INVALID_FILE_ATTRIBUTES;
    ErrorBoxWatcher missing;
    Open();
    EXPECT_EQ(missing.Count(), there ? 0 : 1);
  }
};

TEST_F(CommandTest, InitialiseAfterEditingSet5GivesDefaultsEverywhereAndShowsSet1) {
  WriteBytes(Path("mine.nam"), SetFileBytes());
  OpenWithRecord(Path("mine.nam"));
  form_->SpinEdit1.SetValue(5);
  SetWindowTextA(C("Edit3"), "edited.bmp");
  // Confirms that typing reached the table at once; the question awaited below is about this edit.
  ASSERT_EQ(SetAt(5)[Field::CorrectImage].View(), "edited.bmp");

  BoxAnswerer dontSave(kSaveQuestionCaption, AnswerWith(IDNO));
  Press(C("Button3"));
  EXPECT_TRUE(dontSave.Finish()) << "the edit was not saved";

  SetTableArray defaults;
  FillWithDefaults(defaults);
  EXPECT_TRUE(SetTable == defaults) << "all 21 sets, the template included";
  EXPECT_EQ(CurrentSet, 1);
  ExpectBoxesShow(1, "after initialise");
  EXPECT_EQ(Box(0), "default");
  EXPECT_EQ(Selector(), L"1");
  EXPECT_EQ(AnsiTextOf(C("Edit1")), Path("mine.nam"));
  EXPECT_EQ(SetFileName, Path("mine.nam"));
}

TEST_F(CommandTest, LoadShowsSet1OfTheFileAndItsTemplateServesTheDefaultButton) {
  WriteBytes(Path("own.nam"), SetFileBytes());
  Open();
  form_->SpinEdit1.SetValue(4);

  PressAndChoose(C("Button4"), Path("own.nam"));

  EXPECT_EQ(CurrentSet, 1);
  for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(Box(f), FileField(1, f));
  EXPECT_EQ(Selector(), L"1");
  EXPECT_EQ(AnsiTextOf(C("Edit1")), Path("own.nam"));

  form_->SpinEdit1.SetValue(7);
  // Copies set 0 of the loaded file into the current set 7, its name field included: box 0 reads
  // template_field0.
  Press(C("Button17"));
  for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(Box(f), FileField(0, f)) << "field " << f;
  EXPECT_TRUE(SetAt(7) == SetAt(0));
}

TEST_F(CommandTest, LoadOfANameThatIsNotThereShowsNoFileAndKeepsSetAndSelector) {
  Open();
  form_->SpinEdit1.SetValue(4);
  SetWindowTextA(C("Edit2"), "mine");
  // Taken after the edit: answering No gives up saving, not the edit itself, and a load that finds
  // no file must leave it in place.
  SetTableArray before = SetTable;

  BoxAnswerer dontSave(kSaveQuestionCaption, AnswerWith(IDNO));
  PressAndChoose(C("Button4"), Path("absent.nam"));
  EXPECT_TRUE(dontSave.Finish()) << "the edit was not saved";

  EXPECT_EQ(AnsiTextOf(C("Edit1")), "no file");
  EXPECT_EQ(CurrentSet, 4);
  EXPECT_EQ(Selector(), L"4");
  EXPECT_TRUE(SetTable == before);
  EXPECT_EQ(Box(0), "mine");
}

TEST_F(CommandTest, CancellingTheLoadOrSaveDialogChangesNothing) {
  OpenWithRecord("earlier.nam");
  form_->SpinEdit1.SetValue(9);
  SetWindowTextA(C("Edit7"), "mine.bmp");
  SetTableArray before = SetTable;
  for (const char* button : {"Button4", "Button10"}) {
    // A load would lose the edit: it asks first; a save never asks.
    std::optional<BoxAnswerer> dontSave;
    // Made only in the load round: an answerer in the save round would wait for a question that
    // does not come.
    if (std::string(button) == "Button4") dontSave.emplace(kSaveQuestionCaption, AnswerWith(IDNO));
    PressAndCancel(C(button));
    if (dontSave) EXPECT_TRUE(dontSave->Finish());
    EXPECT_TRUE(SetTable == before) << button;
    EXPECT_EQ(CurrentSet, 9) << button;
    EXPECT_EQ(SetFileName, "no file") << button;
    EXPECT_EQ(AnsiTextOf(C("Edit1")), "no file") << button;
    EXPECT_EQ(Box(5), "mine.bmp") << button;
  }
  EXPECT_EQ(RecordIn(folder_.Dir()), "earlier.nam");
}

TEST_F(CommandTest, SaveWritesTheTableWhereChosenAndShowsThePath) {
  Open();
  SetWindowTextA(C("Edit2"), "saved set");

  PressAndChoose(C("Button10"), Path("saved"));  // the dialog adds ".nam"

  EXPECT_EQ(AnsiTextOf(C("Edit1")), Path("saved.nam"));
  std::string written = ReadBytes(Path("saved.nam"));
  EXPECT_EQ(written.substr(0, 9), "default\r\n");
  EXPECT_NE(written.find("\r\nsaved set\r\n"), std::string::npos);
  size_t lines = 0;
  // The search goes on 2 bytes past each line end found, so none is counted twice; 21 sets of 6
  // fields give 126.
  for (size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 126u);
}

TEST_F(CommandTest, SaveToAReadOnlyDiskShowsSaveFailedAndAConfirmedQuitRecordsIt) {
  const char* disk = std::getenv("EFX_READONLY_DISK");
  if (!disk) GTEST_SKIP() << "EFX_READONLY_DISK is set by scripts/test.sh";
  Open();
  HWND form = Form();
  PressAndChoose(C("Button10"), std::string(disk) + "\\new.nam");
  EXPECT_EQ(TextOf(C("Edit1")), L"保存失敗");

  BoxAnswerer yes(kQuitCaption,
                  [](HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  Press(C("Button1"));
  EXPECT_TRUE(yes.Finish());
  EXPECT_FALSE(IsWindow(form));
  // The failure text has taken the place of the file name, so that is what the quit records.
  EXPECT_EQ(RecordIn(folder_.Dir()), kSaveFailed);
}

// Sets 0, 1, 3 and 20 name five files of their own in the start folder.
class ApplyTest : public CommandTest {
 protected:
  // Starts at field 1, as field 0 is the set's name and names no file. The files are assigned to
  // the table directly; for set 3, field 2 the file sourceset3_field2 holds "bytes of
  // set3_field2".
  void MakeSourcesOf(int k) {
    for (int f = 1; f < kFieldCount; ++f) {
      std::string source = Path("source" + FileField(k, f));
      WriteBytes(source, "bytes of " + FileField(k, f));
      SetAt(k).fields[f].Assign(source);
    }
  }
  // Selecting everything first makes the characters replace the old number. Sent as typing, they
  // stay in the box as text even when out of range, which setting the value from code would not
  // test.
  void TypeIntoSelector(const wchar_t* text) {
    HWND selector = C("SpinEdit1");
    SetFocus(selector);
    SendMessageW(selector, EM_SETSEL, 0, -1);
    for (const wchar_t* c = text; *c; ++c) SendMessageW(selector, WM_CHAR, *c, 0);
  }
};

TEST_F(ApplyTest, CopiesTheFilesOfTheSetTheSelectorLeadsToNeverOutsideTheTable) {
  struct Case {
    const wchar_t* typed;
    int applied;
  };
  // Typed numbers stay in the selector until it loses the focus, which the
  // apply button never takes.
  const Case cases[] = {{L"3", 3}, {L"35", 20}, {L"0", 0}, {L"-7", 1}};
  const char* kDestinations[] = {nullptr,     "maru1.bmp", "maru1.wav",
                                 "batu1.bmp", "batu1.wav", "mascot.bmp"};
  Open();
  for (int k : {0, 1, 3, 20}) MakeSourcesOf(k);
  for (const Case& c : cases) {
    // 35 is past the last set and leads to 20, 0 is the template itself, and -7 leads to 1 rather
    // than to 0.
    TypeIntoSelector(c.typed);
    ASSERT_EQ(Selector(), c.typed);
    PressGlyph(C("SpeedButton1"));
    EXPECT_EQ(CurrentSet, c.applied);
    for (int f = 1; f < kFieldCount; ++f) {
      // Each round overwrites the five files of the round before. For 35, maru1.wav has to hold
      // "bytes of set20_field2".
      EXPECT_EQ(ReadBytes(Path(kDestinations[f])), "bytes of " + FileField(c.applied, f))
          << "typed " << c.typed << ", " << kDestinations[f];
    }
    EXPECT_EQ(GetFocus(), C("SpinEdit1"));
  }
}

// 🐱.wav and 🐶.wav both read "??.wav" in code page 932: each set applies its
// own file, and a save writes both back as the file said them.
TEST_F(ApplyTest, TwoNamesCodePage932CannotSpellApplyAndSaveAsThemselves) {
  const std::string cat = WaveBytes(60), dog = WaveBytes(70);
  ASSERT_TRUE(WriteBytesW(Wide(folder_.Dir()) + L"\U0001F431.wav", cat));
  ASSERT_TRUE(WriteBytesW(Wide(folder_.Dir()) + L"\U0001F436.wav", dog));
  std::wstring text;
  for (int line = 0; line < kSetFileLines; ++line) {
    if (line == kFieldCount + 2) text += L"\U0001F431.wav";
    if (line == 2 * kFieldCount + 2) text += L"\U0001F436.wav";
    text += L"\r\n";
  }
  const std::string bytes = Utf8Bytes(text);
  WriteBytes(Path("pets.nam"), bytes);
  OpenWithRecord(Path("pets.nam"));
  // Set 1 comes round again after set 2, so a copy left over from the earlier set would show.
  for (const auto& [set, sound] : {std::pair{1, cat}, std::pair{2, dog}, std::pair{1, cat}}) {
    form_->SpinEdit1.SetValue(set);
    PressGlyph(C("SpeedButton1"));
    EXPECT_TRUE(ReadBytes(Path("maru1.wav")) == sound) << "set " << set;
  }
  PressAndChoose(C("Button10"), Path("again"));
  ASSERT_EQ(AnsiTextOf(C("Edit1")), Path("again.nam"));
  EXPECT_TRUE(ReadBytes(Path("again.nam")) == bytes);
}

// The boxes show what the file says, whatever code page 932 spells; what the
// teacher types is kept whole, and a Shift-JIS set file that can no longer
// spell it is saved in UTF-8 with its mark.
TEST_F(CommandTest, BoxesShowAndKeepTextCodePage932CannotSpell) {
  const std::wstring cafe = L"Caf\u00e9 \U0001F3B5";
  // Six lines for the template, then the name and picture of set 1. The file ends there, and set 2
  // is expected to be blank.
  WriteBytes(Path("cafe.nam"),
             Utf8Bytes(L"template\r\n\r\n\r\n\r\n\r\n\r\n" + cafe + L"\r\n\U0001F431.wav\r\n"));
  OpenWithRecord(Path("cafe.nam"));
  for (int set : {1, 2, 1}) {
    form_->SpinEdit1.SetValue(set);
    EXPECT_EQ(TextOf(C("Edit2")), set == 1 ? cafe : L"") << "set " << set;
    EXPECT_EQ(TextOf(C("Edit3")), set == 1 ? L"\U0001F431.wav" : L"") << "set " << set;
  }

  WriteBytes(Path("sjis.nam"), SetFileBytes());
  PressAndChoose(C("Button4"), Path("sjis.nam"));
  ASSERT_EQ(AnsiTextOf(C("Edit1")), Path("sjis.nam"));
  SetWindowTextW(C("Edit2"), cafe.c_str());
  // Away and back, so the box is refilled from the table and not just left as typed.
  form_->SpinEdit1.SetValue(2);
  form_->SpinEdit1.SetValue(1);
  EXPECT_EQ(TextOf(C("Edit2")), cafe);
  PressAndChoose(C("Button10"), Path("sjis.nam"));
  ASSERT_EQ(AnsiTextOf(C("Edit1")), Path("sjis.nam"));
  const std::string saved = ReadBytes(Path("sjis.nam"));
  // The three bytes are the UTF-8 mark; the last field of set 20, looked for below, shows that the
  // save ran to the end of the table.
  EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(saved.find("\r\n" + Utf8Bytes(cafe) + "\r\n"), std::string::npos);
  EXPECT_NE(saved.find(Utf8Bytes(Wide(FileField(20, 5)))), std::string::npos);
}

TEST_F(CommandTest, QuitQuestionIsAWarningCentredOnTheScreenWithOkAndCancel) {
  // Filled in the callback while the question is up, because its controls are gone once it is
  // answered.
  struct Seen {
    std::wstring caption, text, ok, cancel;
    int visibleButtons = 0;
    bool warningIcon = false;
    LRESULT defaultId = 0;
    RECT rect{};
  } seen;
  OpenWithRecord("earlier.nam");
  BoxAnswerer reader(kQuitCaption, [&](HWND box) {
    seen.caption = TextOf(box);
    seen.text = TextOf(GetDlgItem(box, 0xFFFF));
    seen.ok = TextOf(GetDlgItem(box, IDOK));
    seen.cancel = TextOf(GetDlgItem(box, IDCANCEL));
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t className[16] = {};
      GetClassNameW(child, className, 16);
      if (IsWindowVisible(child) && std::wstring(className) == L"Button") ++seen.visibleButtons;
    }
    // The system's warning icon is shared and has the same handle each time it is loaded, so
    // comparing handles is enough.
    HWND icon = GetDlgItem(box, 0x0440);
    seen.warningIcon = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)) ==
                       LoadIconW(nullptr, IDI_WARNING);
    seen.defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
    GetWindowRect(box, &seen.rect);
    // Posted, and last: the box closes only after everything has been read.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  Press(C("Button1"));
  ASSERT_TRUE(reader.Finish());

  EXPECT_EQ(seen.caption, kQuitCaption);
  EXPECT_EQ(seen.text, kQuitQuestion);
  EXPECT_EQ(seen.ok, L"OK");
  EXPECT_EQ(seen.cancel, L"ｷｬﾝｾﾙ");
  EXPECT_EQ(seen.visibleButtons, 2);
  EXPECT_TRUE(seen.warningIcon);
  EXPECT_EQ(HIWORD(seen.defaultId), DC_HASDEFID);
  EXPECT_EQ(LOWORD(seen.defaultId), IDOK);
  int width = seen.rect.right - seen.rect.left, height = seen.rect.bottom - seen.rect.top;
  // Halving may round by a pixel: (1920 - 401) / 2 is 759.5 and gives 759.
  EXPECT_NEAR(seen.rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, 1);
  EXPECT_NEAR(seen.rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 1);
}

TEST_F(CommandTest, OnlyOkToTheQuitQuestionRecordsTheFileAndClosesTheWindow) {
  struct Answer {
    const char* name;
    void (*give)(HWND box);
    bool quits;
  };
  // OK has to stay last, because it closes the window the other answers need.
  const Answer answers[] = {
      {"the ｷｬﾝｾﾙ button",
       [](HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }, false},
      {"Esc",
       [](HWND box) {
         // The key must go to the control with the focus in the box's own thread, which GetFocus
         // cannot see from another thread. It is posted because a dialog's message loop turns Esc
         // into a cancel only for queued messages.
         GUITHREADINFO thread{};
         thread.cbSize = sizeof thread;
         GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &thread);
         PostMessageW(thread.hwndFocus, WM_KEYDOWN, VK_ESCAPE, 0);
       },
       false},
      {"closing the box", [](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); }, false},
      {"OK", [](HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); },
       true},
  };
  OpenWithRecord("");  // names no file: a quit records "no file"
  HWND form = Form();
  std::string untouched = ReadBytes(Path("teacher.ini"));
  for (const Answer& answer : answers) {
    BoxAnswerer answerer(kQuitCaption, answer.give);
    Press(C("Button1"));
    ASSERT_TRUE(answerer.Finish()) << answer.name;
    if (answer.quits) break;
    EXPECT_TRUE(IsWindow(form)) << answer.name;
    EXPECT_EQ(ReadBytes(Path("teacher.ini")), untouched) << answer.name;
  }
  EXPECT_FALSE(IsWindow(form));
  EXPECT_EQ(RecordIn(folder_.Dir()), "no file");
}

TEST_F(CommandTest, RecordThatCannotBeWrittenIsReportedAndTheWindowStays) {
  OpenWithRecord("earlier.nam");
  // Set after the start, so reading the record works and only writing it fails.
  SetFileAttributesA(Path("teacher.ini").c_str(), FILE_ATTRIBUTE_READONLY);
  ErrorBoxWatcher errors;
  BoxAnswerer yes(kQuitCaption,
                  [](HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  Press(C("Button1"));
  ASSERT_TRUE(yes.Finish());
  EXPECT_TRUE(IsWindow(Form()));
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_NE(errors.Last().text.find(L"書き込めません"), std::wstring::npos) << errors.Last().text;
  EXPECT_EQ(RecordIn(folder_.Dir()), "earlier.nam");
}

TEST_F(CommandTest, ClosingTheWindowOtherwiseNeitherAsksNorRecords) {
  WriteBytes(Path("teacher.ini"), "[TEACHERFILE]\r\nteachername=earlier.nam\r\n");
  for (UINT how : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_SYSCOMMAND)}) {
    {
      ErrorBoxWatcher missing;  // earlier.nam is not there
      Open();
    }
    HWND form = Form();
    BoxWatcher questions(kQuitCaption);
    // SC_CLOSE is what the title bar's close button sends. The start has already turned the file
    // name into "no file", so a record written here would show.
    SendMessageW(form, how, how == WM_SYSCOMMAND ? SC_CLOSE : 0, 0);
    EXPECT_FALSE(IsWindow(form)) << how;
    EXPECT_EQ(questions.Count(), 0) << how;
    EXPECT_EQ(RecordIn(folder_.Dir()), "earlier.nam") << how;
    form_.reset();
  }
}

TEST_F(CommandTest, HelpWithoutAHelpFileShowsOurGuideOwnedByTheWindow) {
  Open();
  ASSERT_FALSE(FileExists(Path("efxtune.hlp")));
  PressGlyph(C("SpeedButton2"));
  HWND guide = FindWindowW(nullptr, ui::kGuideTitle);
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(IsWindowVisible(guide));
  // Windows destroys owned windows together with their owner; the last check relies on this link.
  EXPECT_EQ(GetWindow(guide, GW_OWNER), Form());
  form_.reset();
  EXPECT_FALSE(IsWindow(guide)) << "the guide goes with the window";
}

}  // namespace
}  // namespace efx::test
