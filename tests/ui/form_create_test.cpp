// FormCreate and ShowSet: start-up in a folder, the set shown, fields stored
// back through the edit boxes' change handlers, and the selector and default
// buttons that select and reset sets.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "model/start_dir.h"
#include "mouse.h"
#include "support/broken_pipe_file.h"
#include "ui/controls/hints.h"

namespace efx::test {
namespace {

// Index f here is also the field index in an EffectSet: Edit2 is field 0 (SetName), Edit7 field 5
// (NormalImage).
const char* const kBoxes[] = {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"};
const char* const kDefaults[] = {"default",      "seikai.bmp",   "seikai.wav",
                                 "machigai.bmp", "machigai.wav", "mascotd.bmp"};

// The text names its own set and field, so a value that lands in the wrong place shows where it
// came from: Numbered(7, 3) is "s7f3".
std::string Numbered(int n, int f) {
  std::string text = "s";
  text += std::to_string(n);
  text += 'f';
  text += std::to_string(f);
  return text;
}

// 126 lines: field f of set n reads "s<n>f<f>".
std::string NumberedSetFile() {
  std::string text;
  // Set 0, the template, comes first, so set 1 starts at the seventh line.
  for (int n = 0; n < kSetCount; ++n) {
    for (int f = 0; f < kFieldCount; ++f) text += Numbered(n, f) + "\r\n";
  }
  return text;
}

// Start-up reads this record, so it must be written before Open.
void WriteRecord(const std::string& dir, const std::string& name) {
  WriteBytes(dir + "teacher.ini", "[TEACHERFILE]\r\nteachername=" + name + "\r\n");
}

class FormCreateTest : public FormTest {
 protected:
  void ExpectBoxesShow(int set) {
    for (int f = 0; f < kFieldCount; ++f) {
      EXPECT_EQ(AnsiTextOf(C(kBoxes[f])), Numbered(set, f)) << kBoxes[f];
    }
  }
  void LoadNumberedFile() {
    WriteBytes(folder_.Dir() + "sets.nam", NumberedSetFile());
    WriteRecord(folder_.Dir(), folder_.Dir() + "sets.nam");
    Open();
  }
};

TEST_F(FormCreateTest, EmptyFolderShowsDefaultsOfSetOneAndNoFile) {
  ErrorBoxWatcher boxes;
  Open();
  EXPECT_EQ(AnsiTextOf(C("Edit1")), "no file");
  for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(AnsiTextOf(C(kBoxes[f])), kDefaults[f]);
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_EQ(StartDir, folder_.Dir());
  // A box during Open would block it until the watcher had counted and closed it, so zero means
  // that none appeared.
  EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(FormCreateTest, RecordNamingASetFileShowsItsSetOneAndPath) {
  LoadNumberedFile();
  EXPECT_EQ(AnsiTextOf(C("Edit1")), folder_.Dir() + "sets.nam");
  ExpectBoxesShow(1);
}

TEST_F(FormCreateTest, FieldTextsPassAsAnsiBytes) {
  // "表示" and half-width katakana in code page 932, as a set file holds them.
  std::string name = "\x95\x5c\x8e\xa6\xb1\xb2";
  // Six "t" lines fill set 0, and the seventh line is field 0 of set 1, the set shown at start.
  // The file may end there, short of 126 lines.
  WriteBytes(folder_.Dir() + "sets.nam", "t\r\nt\r\nt\r\nt\r\nt\r\nt\r\n" + name + "\r\n");
  WriteRecord(folder_.Dir(), "sets.nam");
  Open();
  EXPECT_EQ(AnsiTextOf(C("Edit2")), name);
  EXPECT_EQ(TextOf(C("Edit2")), L"表示ｱｲ");
  EXPECT_EQ(SetAt(1)[Field::SetName].View(), name);
}

TEST_F(FormCreateTest, ShowSetStoresFieldsBackAndCutsAtAZeroByte) {
  Open();
  // The explicit length 5 keeps the bytes after the zero; without it the string would end at "ab".
  SetAt(3)[Field::CorrectImage].Assign(std::string("ab\0cd", 5));
  SetAt(3)[Field::WrongSound].Assign("x.wav");
  // The change handlers store into the current set, so it must be 3 before ShowSet fills the
  // boxes.
  CurrentSet = 3;
  form_->ShowSet(3);
  EXPECT_EQ(AnsiTextOf(C("Edit3")), "ab");
  // The box text ends at the zero byte, and the change handler stores that shorter text back:
  // "ab\0cd" becomes "ab".
  EXPECT_EQ(SetAt(3)[Field::CorrectImage].View(), "ab");
  EXPECT_EQ(SetAt(3)[Field::WrongSound].View(), "x.wav");
  EXPECT_EQ(AnsiTextOf(C("Edit6")), "x.wav");
}

// Bytes that are no valid Shift-JIS do not come back out of a Unicode box as
// they went in: 128 × 表 cut by the reader to 255 bytes, ending in a lone lead
// byte; a lead byte before a space; a Latin-1 "é" before the dot.
TEST_F(FormCreateTest, ShowingASetKeepsEveryByteOfFieldsTheBoxesCannotHold) {
  // The byte sequences below are chosen for code page 932; under another one the boxes would
  // convert them differently.
  ASSERT_EQ(GetACP(), 932u);
  std::string hyou128;
  for (int i = 0; i < 128; ++i) hyou128 += "\x95\x5c";
  const std::string lines[kFieldCount] = {hyou128,        "\x81 x",    "caf\xe9.wav",
                                          "\x95\x5c\x95", "x\x81\x7f", "\xe9"};
  std::string oneSet;
  EffectSet odd;
  for (int f = 0; f < kFieldCount; ++f) {
    oneSet += lines[f] + "\r\n";
    odd.fields[f].Assign(lines[f]);
  }
  // 128 characters of two bytes make 256, so the cut at 255 leaves the lead byte 0x95 without its
  // second byte.
  ASSERT_EQ(odd[Field::SetName].View(), hyou128.substr(0, 255));
  SetTableArray expected;
  // All sets are alike, so one comparison covers the table, and copying the template over set 1
  // must leave it equal too.
  expected.fill(odd);
  std::string file;
  for (int n = 0; n < kSetCount; ++n) file += oneSet;
  WriteBytes(folder_.Dir() + "odd.nam", file);
  WriteRecord(folder_.Dir(), "odd.nam");

  Open();
  EXPECT_TRUE(SetTable == expected) << "changed by the first ShowSet";
  form_->SpinEdit1.SetValue(2);
  form_->SpinEdit1.SetValue(1);
  // Button17 copies all of set 0 into the current set and shows it.
  SendMessageW(C("Button17"), BM_CLICK, 0, 0);
  EXPECT_TRUE(SetTable == expected) << "changed by showing sets again";

  SetFocus(C("Edit3"));
  SendMessageW(C("Edit3"), WM_CHAR, 'z', 0);
  expected[1][Field::CorrectImage].Assign("z");
  EXPECT_TRUE(SetTable == expected) << "a real edit changes its own field only";
}

TEST_F(FormCreateTest, TypingIntoABoxStoresIntoTheCurrentSet) {
  LoadNumberedFile();
  SetFocus(C("Edit3"));
  for (char c : std::string("zq")) SendMessageW(C("Edit3"), WM_CHAR, c, 0);
  EXPECT_EQ(SetAt(1)[Field::CorrectImage].View(), "zq");  // typed over the selected text
  std::string long_text(300, 'L');
  // The field holds 255 bytes, so 45 of the 300 typed are dropped from the set but not from the
  // box.
  SetWindowTextA(C("Edit7"), long_text.c_str());
  EXPECT_EQ(SetAt(1)[Field::NormalImage].View(), std::string(255, 'L'));
  EXPECT_EQ(AnsiTextOf(C("Edit7")), long_text) << "the box keeps what was typed";
  EXPECT_EQ(SetAt(2)[Field::CorrectImage].View(), Numbered(2, 1));
}

struct SelectorCase {
  const char* typed;
  int set;
};

TEST_F(FormCreateTest, SelectorValueChoosesTheSetWithinTheTable) {
  LoadNumberedFile();
  // Values above the table stop at 20, its last set. Zero is allowed and selects the template,
  // while a negative or empty entry gives 1. A dollar sign marks hexadecimal, so "$A" is 10.
  const SelectorCase cases[] = {{"5", 5},  {"20", 20}, {"35", 20}, {"0", 0},
                                {"-3", 1}, {"", 1},    {"$A", 10}};
  for (const SelectorCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // No case expects 7, so an entry that had no effect would leave set 7 showing and fail.
    SetWindowTextA(C("SpinEdit1"), "7");
    SetWindowTextA(C("SpinEdit1"), c.typed);
    EXPECT_EQ(CurrentSet, c.set);
    ExpectBoxesShow(c.set);
  }
}

TEST_F(FormCreateTest, DefaultButtonsCopyFromTheTemplateAndShow) {
  LoadNumberedFile();
  SetWindowTextA(C("SpinEdit1"), "7");
  SendMessageW(C("Button13"), BM_CLICK, 0, 0);
  EXPECT_EQ(AnsiTextOf(C("Edit4")), Numbered(0, 2));
  EXPECT_EQ(SetAt(7)[Field::CorrectSound].View(), Numbered(0, 2));
  // Button13 resets field 2 only; the next field still belongs to set 7.
  EXPECT_EQ(AnsiTextOf(C("Edit5")), Numbered(7, 3));
  SendMessageW(C("Button17"), BM_CLICK, 0, 0);
  ExpectBoxesShow(0);
  EXPECT_TRUE(SetAt(7) == SetAt(0));
  // The neighbouring set shows that the reset stayed within set 7.
  EXPECT_EQ(SetAt(6)[Field::SetName].View(), Numbered(6, 0));
}

TEST_F(FormCreateTest, EachDefaultButtonResetsItsOwnField) {
  LoadNumberedFile();
  SetWindowTextA(C("SpinEdit1"), "4");
  const char* buttons[] = {"Button11", "Button12", "Button13", "Button14", "Button15", "Button16"};
  for (int f = 0; f < kFieldCount; ++f) {
    SendMessageW(C(buttons[f]), BM_CLICK, 0, 0);
    for (int g = 0; g < kFieldCount; ++g) {
      // The resets add up from press to press. After Button12 (f = 1), Edit2 and Edit3 show "s0f0"
      // and "s0f1", while Edit4 still shows "s4f2".
      EXPECT_EQ(AnsiTextOf(C(kBoxes[g])), Numbered(g <= f ? 0 : 4, g)) << buttons[f];
    }
  }
}

// A read error part-way through the set file: a pipe that breaks after a few lines.
TEST_F(FormCreateTest, StartUpErrorIsReportedAndTheWindowStillShowsSetOne) {
  BrokenPipeFile setFile("ui", "a\r\nb\r\nc\r\n");
  ASSERT_TRUE(setFile.Ready());
  const std::string pipe_name = setFile.Name();
  WriteRecord(folder_.Dir(), pipe_name);
  {
    ErrorBoxWatcher boxes;
    // Open returns only once the error box is closed, so the watcher has to be in place before it.
    Open();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, kAppTitle);
    // The number, then what it means for her.
    EXPECT_EQ(boxes.Last().text.rfind(L"I/O ｴﾗｰ (109)\n\n", 0), 0u);
    EXPECT_NE(boxes.Last().text.find(L"ファイルは前のまま、変わっていません。"),
              std::wstring::npos);
    EXPECT_TRUE(boxes.Last().okOnly);
    EXPECT_TRUE(boxes.Last().errorIcon);
  }
  // The path stays on show although reading it failed.
  EXPECT_EQ(AnsiTextOf(C("Edit1")), pipe_name);
  // The lines "a", "b" and "c" arrived before the break, yet none is kept: the boxes show the
  // defaults.
  for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(AnsiTextOf(C(kBoxes[f])), kDefaults[f]);
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_TRUE(IsWindowVisible(Form()));
  MoveMouse(CentreOf(C("Button3")));
  // The hint appears on a timer, which needs the message loop to run for a while.
  Pump(Form(), 400);
  EXPECT_TRUE(IsWindowVisible(ui::HintWindow())) << "hints are on all the same";
  EXPECT_EQ(TextOf(ui::HintWindow()), L"設定ファイルを新しく作ります");
}

}  // namespace
}  // namespace efx::test
