// A teacher's whole session with efxtune.exe, driven from outside through its
// windows only: pick set 3, browse and type its files, apply, save,
// initialise, load, quit and start again in the same folder.
#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controls/media_fixtures.h"
#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "support/ansi_wide.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "support/unicode_text.h"

namespace efx::test {
namespace {

using namespace remote;
using Fields = std::array<std::string, 6>;
using Table = std::array<Fields, 21>;

// In the order of fieldBoxes, so it compares directly with FieldTexts(): the set's name, then
// picture, sound, picture, sound, picture.
const Fields kDefaultSet = {"default",      "seikai.bmp",   "seikai.wav",
                            "machigai.bmp", "machigai.wav", "mascotd.bmp"};
constexpr wchar_t kQuitCaption[] = L"警告";
constexpr wchar_t kQuitQuestion[] = L"終了します。(ファイルのセーブはしてありますか？)";
constexpr wchar_t kCancel[] = L"ｷｬﾝｾﾙ";
constexpr wchar_t kAppTitle[] = L"計算練習効果変更";
// Entry i is the copy of field i + 1 of the applied set, the same order as SessionMedia's paths
// and contents.
const char* const kAppliedNames[5] = {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav",
                                      "mascot.bmp"};

// Writes 21 sets of 6 lines, 126 in all. Row n is the set the selector shows as n, so set 3 begins
// after 18 lines; row 0 is written as well.
std::string SetFileBytes(const Table& table) {
  std::string bytes;
  for (const Fields& set : table) {
    for (const std::string& field : set) bytes += field + "\r\n";
  }
  return bytes;
}

// Counts line ends, so a last line without its CR LF would not count and would show up as 125
// instead of 126.
int LineCount(const std::string& bytes) {
  int lines = 0;
  for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines;
}

// The whole expected teacher.ini: the tests compare the full bytes, so an extra key or section
// fails them too.
std::string LastFileRecord(const std::string& name) {
  return "[TEACHERFILE]\r\nteachername=" + name + "\r\n";
}

// Shared ground for the session tests: a scratch folder, the programs started in it, and the steps
// the tests have in common. A test prepares files and startFolder_ first, calls Start(), and from
// then on Run() means the program started last.
class EfxtuneSessionTest : public ::testing::Test {
 protected:
  // Ends programs that still run before the members are destroyed, start_ among them.
  void TearDown() override { runs_.clear(); }

  // efxtune.exe in the start folder, with Form1 found; its controls are
  // checked by the caller through Missing().
  RemoteForm1 Start() {
    runs_.push_back(std::make_unique<Process>(InBuildDir("efxtune.exe"), startFolder_));
    EXPECT_TRUE(Run().Started()) << "efxtune.exe did not start: " << GetLastError();
    // After a failed start this is null, and so are the controls looked up from it. Missing() then
    // names them, and the caller's ASSERT stops the test there.
    HWND form = Run().Started() ? WaitForTopWindow(Run().Id(), nullptr, kForm1Caption) : nullptr;
    EXPECT_NE(form, nullptr) << "no window captioned " << Ansi(kForm1Caption);
    return RemoteForm1(form);
  }

  // Needs an earlier Start(): back() must not be called on an empty list.
  Process& Run() { return *runs_.back(); }

  // ASSERT leaves only this function, not the test, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  void ChooseInDialog(HWND opener, const std::string& path) {
    Press(opener);
    HWND dialog = WaitForFileDialog(Run().Id());
    ASSERT_NE(dialog, nullptr) << "no file dialog opened";
    ASSERT_TRUE(ChooseFile(dialog, Wide(path))) << "the file dialog stayed open on " << path;
  }

  // The quit question, checked for its caption, text, buttons and place.
  MessageBoxView AskToQuit(const RemoteForm1& form) {
    Press(form.Button1);
    MessageBoxView question = WaitForMessageBox(Run().Id(), kQuitCaption);
    EXPECT_NE(question.box, nullptr) << "no box captioned " << Ansi(kQuitCaption);
    // ASSERT cannot be used in a function that returns a value, so the caller gets a null box and
    // has to check it.
    if (!question.box) return question;
    EXPECT_EQ(Ansi(question.text), Ansi(kQuitQuestion));
    HWND ok = ChildWithText(question.box, L"Button", L"OK");
    EXPECT_NE(ok, nullptr);
    EXPECT_EQ(GetWindowLongW(ok, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON) << "OK is the default";
    EXPECT_NE(ChildWithText(question.box, L"Button", kCancel), nullptr);
    RECT r;
    GetWindowRect(question.box, &r);
    // One pixel of tolerance for the halving: on a screen 1024 wide, a box 301 wide from 361 to
    // 662 has its middle at 511, not 512.
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    return question;
  }

  void QuitWithOk(const RemoteForm1& form) {
    MessageBoxView question = AskToQuit(form);
    ASSERT_NE(question.box, nullptr);
    Press(ChildWithText(question.box, L"Button", L"OK"));
    // code starts at 1, so the check for 0 below passes only on a value the ended process gave.
    // Waiting for the end also means teacher.ini can be read right after this call.
    DWORD code = 1;
    ASSERT_TRUE(Run().WaitForExit(code)) << "efxtune.exe still runs after OK";
    EXPECT_EQ(code, 0u);
  }

  // Built from startFolder_ at each call, so it follows a test that moves the start folder.
  std::string TeacherIni() const { return startFolder_ + "\\teacher.ini"; }

  ScratchFolder start_;
  // Declared after start_, from which it is initialised. A test may point it at another folder,
  // but must do so before Start().
  std::string startFolder_ = start_.Path();

 private:
  // The newest program is at the back. Earlier ones stay in the list until TearDown. Process
  // cannot be copied, hence the pointers.
  std::vector<std::unique_ptr<Process>> runs_;
};

// The five files of set 3 and where they come from, in the copy's order.
struct SessionMedia {
  // The folder must end in a backslash, because the file names are appended to it directly.
  explicit SessionMedia(const std::string& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    paths = {folder + "maru.bmp", folder + Ansi(L"正解の音.wav"), folder + "batu.bmp",
             folder + "wrong.wav", folder + "normal.bmp"};
    // Sizes and lengths differ, so a file copied to the wrong name is caught.
    contents = {BitmapBytes(8, 6), WaveBytes(300), BitmapBytes(5, 7), WaveBytes(200),
                BitmapBytes(6, 6)};
    for (int i = 0; i < 5; ++i) WriteBytes(paths[i], contents[i]);
  }
  // Parallel to contents: paths[i] is written with contents[i], and both belong to field i + 1 of
  // the set.
  std::array<std::string, 5> paths;
  std::array<std::string, 5> contents;
};

using TeacherSessionTest = EfxtuneSessionTest;

// The steps build on one another: what is typed at the start and in step 2 is saved in step 4,
// loaded in step 6 and loaded again by a second program in step 8. A failed ASSERT ends the test,
// as the later steps would have nothing to stand on.
TEST_F(TeacherSessionTest, PicksAppliesSavesInitialisesLoadsQuitsAndStartsAgain) {
  SessionMedia media(start_.Dir() + Ansi(L"素材\\"));
  const std::string setFile = start_.Dir() + "session.nam";
  Table expected;
  expected.fill(kDefaultSet);
  // Typed into set 1 before the selector moves on. Finding it in the saved file shows that an edit
  // survives when another set is shown.
  expected[1][0] = Ansi(L"ひきざん");
  expected[3] = {Ansi(L"たしざん"), media.paths[0], media.paths[1],
                 media.paths[2],    media.paths[3], media.paths[4]};

  RemoteForm1 form = Start();
  ASSERT_EQ(form.Missing(), "") << "start: controls not found where the layout puts them";
  {
    SCOPED_TRACE("start: a fresh folder shows set 1 of the defaults and \"no file\"");
    ASSERT_TRUE(WaitForAnsiText(form.Edit1, "no file")) << AnsiText(form.Edit1);
    ASSERT_EQ(form.FieldTexts(), kDefaultSet);
    Type(form.fieldBoxes[0], L"ひきざん");
    // Type only posts the characters, so the text has to arrive before the selector is clicked.
    ASSERT_TRUE(WaitForAnsiText(form.fieldBoxes[0], expected[1][0]));
  }
  {
    SCOPED_TRACE("step 1: the selector's up arrow twice shows set 3");
    ASSERT_TRUE(form.StepSelectorTo(3)) << "selector shows " << AnsiText(form.SpinEdit1);
    // Set 3 still holds the defaults, so the name typed into set 1 must give way to \"default\"
    // here.
    ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == kDefaultSet; }));
  }
  {
    SCOPED_TRACE("step 2: browse the sound and a picture, type the others");
    // browse[1] fills fieldBoxes[2] and browse[0] fills fieldBoxes[1], so the sound goes in before
    // the picture above it.
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.browse[1], media.paths[1]));
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.browse[0], media.paths[0]));
    Type(form.fieldBoxes[0], L"たしざん");
    Type(form.fieldBoxes[3], Wide(media.paths[2]));
    Type(form.fieldBoxes[4], Wide(media.paths[3]));
    Paste(form.fieldBoxes[5], Wide(media.paths[4]));
    EXPECT_TRUE(WaitUntil([&] { return form.FieldTexts() == expected[3]; }));
    // Repeats the check as an equality, so that a failure prints both sets of texts and stops the
    // test before anything is applied.
    ASSERT_EQ(form.FieldTexts(), expected[3]);
  }
  {
    SCOPED_TRACE("step 3: apply copies set 3's five files into the start folder");
    ClickAt(form.SpeedButton1, {24, 24});
    // A copy that is still being written differs from its source, so the poll simply goes on.
    auto applied = [&] {
      for (int i = 0; i < 5; ++i) {
        if (ReadBytes(start_.Dir() + kAppliedNames[i]) != media.contents[i]) return false;
      }
      return true;
    };
    // The result is left unused: the loop below checks the files one by one and names those that
    // are wrong.
    WaitUntil(applied);
    for (int i = 0; i < 5; ++i) {
      std::string copy = ReadBytes(start_.Dir() + kAppliedNames[i]);
      EXPECT_TRUE(copy == media.contents[i])
          << kAppliedNames[i] << " holds " << copy.size() << " bytes, not a copy of "
          << media.paths[i] << " (" << media.contents[i].size() << " bytes)";
    }
  }
  {
    SCOPED_TRACE("step 4: save to a new file, named without its extension");
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.Button10, start_.Dir() + "session"));
    // The name was given without an extension and setFile ends in .nam, so this also checks that
    // the extension was added. The file is read only after the name is shown.
    ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile)) << AnsiText(form.Edit1);
    std::string saved = ReadBytes(setFile);
    // 21 sets of 6 fields. The count comes before the byte comparison, so that a missing or extra
    // line is easy to tell from a wrong one.
    EXPECT_EQ(LineCount(saved), 126);
    ASSERT_EQ(saved, SetFileBytes(expected));
    std::string dir = InBuildDir("screenshots");
    // The folder may be there from an earlier run, so the result is not checked.
    CreateDirectoryA(dir.c_str(), nullptr);
    EXPECT_TRUE(SaveScreenPicture(form.form, dir + "\\teacher_session.bmp"));
  }
  {
    SCOPED_TRACE("step 5: initialise shows set 1 of the defaults, the file name stays");
    Press(form.Button3);
    // Set 3 with the media paths was on show until now, so the defaults cannot match before the
    // reset has happened.
    ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == kDefaultSet; }));
    EXPECT_EQ(AnsiText(form.Edit1), setFile);
  }
  {
    SCOPED_TRACE("step 6: load the saved file, set 1 shown, then set 3 through the arrows");
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.Button4, setFile));
    // Set 1 has its typed name in the file while the defaults are on the screen, so this turns
    // true only once the load is done.
    ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == expected[1]; }));
    EXPECT_EQ(AnsiText(form.Edit1), setFile);
    ASSERT_TRUE(form.StepSelectorTo(3)) << "selector shows " << AnsiText(form.SpinEdit1);
    ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == expected[3]; }));
    EXPECT_EQ(AnsiText(form.fieldBoxes[2]), media.paths[1]);
  }
  {
    SCOPED_TRACE("step 7: quit with OK records the set file in teacher.ini");
    ASSERT_NO_FATAL_FAILURE(QuitWithOk(form));
    // Read after the process has ended, when it can no longer write to the file.
    EXPECT_EQ(ReadBytes(TeacherIni()), LastFileRecord(setFile));
  }
  {
    SCOPED_TRACE("step 8: a new start in the same folder loads that file");
    // A new process with new windows: the handles in form belong to the one that has ended.
    RemoteForm1 again = Start();
    ASSERT_EQ(again.Missing(), "");
    ASSERT_TRUE(WaitForAnsiText(again.Edit1, setFile)) << AnsiText(again.Edit1);
    EXPECT_EQ(again.FieldTexts(), expected[1]);
  }
}

// The ways to refuse the quit question; Decline carries them out.
enum class Answer { CancelButton, EscKey, CloseBox };

struct DeclineCase {
  const char* name;
  Answer answer;
  const char* existingRecord;  // teacher.ini before the run; nullptr for none
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const DeclineCase& c, std::ostream* os) {
  *os << c.name;
}

// The base fixture already derives from Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DeclinedQuitTest : public EfxtuneSessionTest,
                         public ::testing::WithParamInterface<DeclineCase> {};

// Posts the answer and returns at once; the caller waits for the box to go.
void Decline(const MessageBoxView& question, Answer answer) {
  switch (answer) {
    case Answer::CancelButton:
      Press(ChildWithText(question.box, L"Button", kCancel));
      break;
    case Answer::EscKey:
      // Goes to the focused window of the box's thread, where a key from the keyboard would
      // arrive.
      PressKey(FocusOf(GetWindowThreadProcessId(question.box, nullptr)), VK_ESCAPE);
      break;
    case Answer::CloseBox:
      PostMessageW(question.box, WM_CLOSE, 0, 0);
      break;
  }
}

TEST_P(DeclinedQuitTest, KeepsTheProgramRunningAndTeacherIniUntouched) {
  const DeclineCase& c = GetParam();
  // Must be written before Start(), as the program looks at the record when it starts.
  if (c.existingRecord) WriteBytes(TeacherIni(), c.existingRecord);
  RemoteForm1 form = Start();
  ASSERT_EQ(form.Missing(), "");
  if (c.existingRecord) {
    // Each recorded file is found nowhere: a box says so first.
    MessageBoxView missing = WaitForMessageBox(Run().Id(), kAppTitle);
    ASSERT_NE(missing.box, nullptr);
    Press(ChildWithText(missing.box, L"Button", L"OK"));
    // The first box must be gone before Button1 is pressed, so that the quit question is the next
    // one to appear.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(missing.box); }));
  }
  MessageBoxView question = AskToQuit(form);
  ASSERT_NE(question.box, nullptr);
  Decline(question, c.answer);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question.box); })) << "the question stayed open";
  DWORD_PTR ignored = 0;
  // WM_NULL does nothing by itself; an answer within 5 s shows that the window's thread still
  // handles messages.
  EXPECT_TRUE(SendMessageTimeoutW(form.form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored));
  EXPECT_TRUE(Run().Running());
  EXPECT_TRUE(IsWindowVisible(form.form));
  if (c.existingRecord) {
    // Compares the whole file, so a key that was added, moved or rewritten counts as a change.
    EXPECT_EQ(ReadBytes(TeacherIni()), c.existingRecord);
  } else {
    EXPECT_FALSE(FileExists(TeacherIni()));
  }
}

// One record carries a foreign section and key, which a rewrite of the file could lose. The names
// become part of the test names, where GoogleTest accepts just letters, digits and underscores,
// and they must differ.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeclinedQuitTest,
    ::testing::Values(
        DeclineCase{"CancelButtonNoRecord", Answer::CancelButton, nullptr},
        DeclineCase{"CancelButtonOldRecord", Answer::CancelButton,
                    "[other]\r\nkeep=1\r\n[TEACHERFILE]\r\nteachername=Z:\\gone.nam\r\n"},
        DeclineCase{"EscKey", Answer::EscKey, "[TEACHERFILE]\r\nteachername=old.nam\r\n"},
        DeclineCase{"CloseBox", Answer::CloseBox, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// file is a name on the read-only disk; the cases cover one that is new and one that already
// exists.
struct ReadOnlySaveCase {
  const char* name;
  const char* file;
};

void PrintTo(const ReadOnlySaveCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadOnlySaveTest : public EfxtuneSessionTest,
                         public ::testing::WithParamInterface<ReadOnlySaveCase> {};

TEST_P(ReadOnlySaveTest, ShowsSaveFailureAndAQuitRecordsIt) {
  const char* disk = std::getenv("EFX_READONLY_DISK");
  // Has to stop the test here, since the next line builds a string from the pointer.
  ASSERT_NE(disk, nullptr) << "EFX_READONLY_DISK is set by scripts/test.sh";
  const std::string target = std::string(disk) + "\\" + GetParam().file;
  // State and bytes are taken before the program runs, so the same two checks serve both cases: a
  // new file must still be absent and an existing one unchanged.
  const bool existed = FileExists(target);
  const std::string before = ReadBytes(target);
  RemoteForm1 form = Start();
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, "no file"));
  ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.Button10, target));
  const std::string failed = Ansi(L"保存失敗");
  // The failure text takes the place of the file name in Edit1.
  EXPECT_TRUE(WaitForAnsiText(form.Edit1, failed)) << AnsiText(form.Edit1);
  EXPECT_EQ(FileExists(target), existed);
  EXPECT_EQ(ReadBytes(target), before);
  ASSERT_NO_FATAL_FAILURE(QuitWithOk(form));
  // The quit is expected to record what Edit1 shows, so here the failure text stands in
  // teacher.ini as the name.
  EXPECT_EQ(ReadBytes(TeacherIni()), LastFileRecord(failed));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadOnlySaveTest,
                         ::testing::Values(ReadOnlySaveCase{"NewFile", "new.nam"},
                                           ReadOnlySaveCase{"ExistingFile", "existing.nam"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hard names everywhere: started in a folder 表ソ, the five files in a folder
// 表 beside the set file ソフト.nam, saved, loaded, applied, recorded at quit
// and loaded again at the next start.
TEST_F(TeacherSessionTest, HardNamesSaveLoadApplyQuitAndStartAgain) {
  // The byte strings below are Shift-JIS, and the ANSI file calls read them correctly only under
  // code page 932.
  ASSERT_EQ(GetACP(), 932u);
  // Moves the start folder before Start(), so the program, TeacherIni() and the applied copies all
  // use the new one.
  startFolder_ = start_.Dir() + kHyouSo;
  ASSERT_TRUE(CreateDirectoryA(startFolder_.c_str(), nullptr));
  // The second byte of 表 is 0x5C, the code of the backslash. Code that looks for separators byte
  // by byte would cut the path in the middle of the character.
  const std::string hyou = startFolder_ + "\\\x95\x5c\\";  // 表
  ASSERT_TRUE(CreateDirectoryA(hyou.c_str(), nullptr));
  const char* const extensions[5] = {".bmp", ".wav", ".bmp", ".wav", ".bmp"};
  const std::string contents[5] = {BitmapBytes(8, 6), WaveBytes(300), BitmapBytes(5, 7),
                                   WaveBytes(200), BitmapBytes(6, 6)};
  Fields set1;
  set1[0] = kHardNames[0].bytes;
  for (int i = 0; i < 5; ++i) {
    // Field 0 has used hard name 0 and the five files take names 5 to 9, so the set holds six
    // different entries of the table.
    set1[i + 1] = hyou + kHardNames[i + 5].bytes + extensions[i];
    WriteBytes(set1[i + 1], contents[i]);
  }
  const std::string setFile = hyou + "\x83\x5c\x83\x74\x83\x67.nam";  // ソフト.nam
  Table expected;
  expected.fill(kDefaultSet);
  expected[1] = set1;

  RemoteForm1 form = Start();
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, "no file")) << AnsiText(form.Edit1);
  {
    SCOPED_TRACE("browse a sound and a picture, type the rest");
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.browse[1], set1[2]));
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.browse[0], set1[1]));
    Type(form.fieldBoxes[0], Wide(set1[0]));
    for (int i = 3; i < 6; ++i) Paste(form.fieldBoxes[i], Wide(set1[i]));
    // Covers the two browsed fields, the typed one and the three pasted ones together, as the
    // posted characters may still be on their way.
    ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == set1; }));
  }
  {
    SCOPED_TRACE("save as ソフト in the folder 表: the extension is added, no file is left over");
    // Cuts the four characters of \".nam\", which the program is expected to add again.
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.Button10, setFile.substr(0, setFile.size() - 4)));
    ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile)) << AnsiText(form.Edit1);
    EXPECT_EQ(ReadBytes(setFile), SetFileBytes(expected));
    int files = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((hyou + "*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found)) {
      // Folders are left out, which also drops the \".\" and \"..\" entries. A temporary file left
      // behind by the save would make the count 7.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    }
    FindClose(search);
    EXPECT_EQ(files, 6) << "the five media files and the set file";
  }
  {
    SCOPED_TRACE("initialise, then load ソフト.nam back");
    Press(form.Button3);
    // Without this reset the fields would already match set1, and the load below would prove
    // nothing.
    ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == kDefaultSet; }));
    ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.Button4, setFile));
    ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == set1; }));
    EXPECT_EQ(AnsiText(form.Edit1), setFile);
  }
  {
    SCOPED_TRACE("apply copies the five files into the folder 表ソ");
    ClickAt(form.SpeedButton1, {24, 24});
    auto copy = [&](int i) { return ReadBytes(startFolder_ + "\\" + kAppliedNames[i]); };
    // Waits for the fifth copy and then checks them all, which counts on the files being copied in
    // order.
    WaitUntil([&] { return copy(4) == contents[4]; });
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(copy(i) == contents[i]) << kAppliedNames[i];
  }
  {
    SCOPED_TRACE("quit with OK records ソフト.nam in 表ソ\\teacher.ini");
    ASSERT_NO_FATAL_FAILURE(QuitWithOk(form));
    EXPECT_EQ(ReadBytes(TeacherIni()), LastFileRecord(setFile));
  }
  {
    SCOPED_TRACE("the next start in 表ソ loads ソフト.nam");
    RemoteForm1 again = Start();
    ASSERT_EQ(again.Missing(), "");
    ASSERT_TRUE(WaitForAnsiText(again.Edit1, setFile)) << AnsiText(again.Edit1);
    EXPECT_EQ(again.FieldTexts(), set1);
  }
}

// A set file loaded and saved under another name is written as it was read,
// byte for byte, and loads again as it did: Shift-JIS with every hard name
// and children's names of rare kanji, and each encoding Notepad writes, with
// what code page 932 cannot spell.
struct SaveBackCase {
  // The content is a std::string with its own length, so zero bytes such as those of UTF-16 text
  // are kept.
  const char* label;
  std::string bytes;
};

void PrintTo(const SaveBackCase& c, std::ostream* os) {
  *os << c.label;
}

std::string ShiftJisNamesFile() {
  std::vector<std::string> names;
  for (const HardName& name : kHardNames) names.push_back(name.bytes);
  for (const HardName& name : kUtf8LookalikeNames) names.push_back(name.bytes);
  std::string bytes;
  for (int line = 0; line < 126; ++line) {
    const std::string& name = names[static_cast<std::size_t>(line / 6) % names.size()];
    bytes += (line % 6 == 0 ? name : "C:\\drill\\" + name + ".wav") + "\r\n";
  }
  return bytes;
}

// Repeats the six lines for 21 sets, so the last field of every set is empty. A \\x escape takes
// in as many hex digits as follow it, so each one here is followed by a space, a dot or the
// closing quote; a letter from a to f would become part of the character.
std::wstring UnicodeText() {
  const std::wstring lines[] = {L"Caf\x00e9 \U0001F3B5 \x2014 \x301c",
                                L"caf\x00e9.wav",
                                L"gone\\caf\x00e9.wav",
                                L"C:\\計算練習\\正解.bmp",
                                L"凜子 \x00e9.wav",
                                L""};
  std::wstring text;
  for (int line = 0; line < 126; ++line) text += lines[line % 6] + L"\r\n";
  return text;
}

// One Shift-JIS case and one for each entry of kNotepadSaves, so a new entry there becomes a test
// here without further change.
std::vector<SaveBackCase> SaveBackCases() {
  std::vector<SaveBackCase> cases = {{"ShiftJis", ShiftJisNamesFile()}};
  for (const NotepadSave& save : kNotepadSaves) {
    cases.push_back({save.label, SavedAs(save.encoding, UnicodeText())});
  }
  return cases;
}

class SaveBackTest : public EfxtuneSessionTest,
                     public ::testing::WithParamInterface<SaveBackCase> {};

TEST_P(SaveBackTest, WritesTheSetFileAsItWasRead) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string loaded = startFolder_ + "\\loaded.nam";
  const std::string saved = startFolder_ + "\\saved.nam";
  WriteBytes(loaded, GetParam().bytes);
  RemoteForm1 form = Start();
  ASSERT_EQ(form.Missing(), "");
  ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.Button4, loaded));
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, loaded)) << AnsiText(form.Edit1);
  // Kept as the program shows it, because characters outside code page 932 do not read back as
  // they stand in the file. The second load is compared with this.
  const Fields shown = form.FieldTexts();
  ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.Button10, saved));
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, saved)) << AnsiText(form.Edit1);
  // Compared inside EXPECT_TRUE, so a failure does not print two whole files.
  EXPECT_TRUE(ReadBytes(saved) == GetParam().bytes);
  // Puts the defaults on show, so that the match after the second load can come only from the
  // saved file.
  Press(form.Button3);
  ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == kDefaultSet; }));
  ASSERT_NO_FATAL_FAILURE(ChooseInDialog(form.Button4, saved));
  ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == shown; }));
}

INSTANTIATE_TEST_SUITE_P(Encodings, SaveBackTest, ::testing::ValuesIn(SaveBackCases()),
                         [](const auto& info) { return std::string(info.param.label); });

struct StartKeyCase {
  const char* name;
  WORD key;
};

void PrintTo(const StartKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class StartKeyTest : public EfxtuneSessionTest,
                     public ::testing::WithParamInterface<StartKeyCase> {};

// The focus is on おしまい when the window opens: a real key presses it.
TEST_P(StartKeyTest, PressesButton1AtStart) {
  RemoteForm1 form = Start();
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, "no file"));
  // Checked before the key is sent, so a wrong focus at the start is told apart from a key that
  // does not work.
  ASSERT_EQ(FocusOf(GetWindowThreadProcessId(form.form, nullptr)), form.Button1);
  // Real input takes the path of the keyboard and is not aimed at Button1, so the button is
  // pressed only if it has the focus.
  ASSERT_TRUE(PressRealKey(form.form, GetParam().key)) << "efxtune is not the foreground window";
  MessageBoxView question = WaitForMessageBox(Run().Id(), kQuitCaption);
  ASSERT_NE(question.box, nullptr) << "the key did not press Button1";
  EXPECT_EQ(Ansi(question.text), Ansi(kQuitQuestion));
  // QuitWithOk is not used, since it would press Button1 itself and so hide whether the key did.
  Press(ChildWithText(question.box, L"Button", L"OK"));
  DWORD code = 1;
  ASSERT_TRUE(Run().WaitForExit(code)) << "efxtune.exe still runs after OK";
  // No set file was loaded or saved, so the text Edit1 showed at the start is recorded as it is.
  EXPECT_EQ(ReadBytes(TeacherIni()), LastFileRecord("no file"));
}

// Both keys have to press a focused button, so the same test runs once for each.
INSTANTIATE_TEST_SUITE_P(Keys, StartKeyTest,
                         ::testing::Values(StartKeyCase{"Enter", VK_RETURN},
                                           StartKeyCase{"Space", VK_SPACE}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace efx::test
