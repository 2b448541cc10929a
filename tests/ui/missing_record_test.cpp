// A start whose recorded set file is found nowhere (a USB stick not put in):
// one box names it, and a confirmed quit keeps the record until another file
// is taken.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "form_actions.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "support/hard_names.h"

namespace efx::test {
namespace {

constexpr wchar_t kQuitCaption[] = L"警告";

// A drive letter that names no drive here, as a stick's letter does while it
// is out.
std::string AbsentDrive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Y'; letter > 'D'; --letter) {
    if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter) + ":\\";
  }
  return {};
}

class MissingRecordTest : public FormTest {
 protected:
  std::string Path(const std::string& name) const { return folder_.Dir() + name; }
  void WriteRecord(const std::string& name) {
    WriteBytes(Path("teacher.ini"), "[TEACHERFILE]\r\nteachername=" + name + "\r\n");
  }
  // The quit button and OK to its question.
  void ConfirmQuit() {
    BoxAnswerer ok(kQuitCaption, AnswerWith(IDOK));
    Press(C("Button1"));
    ASSERT_TRUE(ok.Finish());
    ASSERT_FALSE(IsWindow(Form()));
    form_.reset();
  }
  void ExpectDefaultsAndNoFile() {
    EXPECT_EQ(AnsiTextOf(C("Edit1")), "no file");
    SetTableArray defaults;
    FillWithDefaults(defaults);
    EXPECT_TRUE(SetTable == defaults);
  }
};

TEST_F(MissingRecordTest, AStartNamesTheRecordedFileFoundNowhereOnceAndAQuitKeepsIt) {
  const std::string drive = AbsentDrive();
  ASSERT_FALSE(drive.empty());
  struct Case {
    const char* label;
    std::string recorded;
  };
  const Case cases[] = {
      {"a drive that is out", drive + std::string(kHardNames[0].bytes) + "\\2nen.nam"},
      {"a folder that is gone", Path(std::string(kHyouSo) + "\\mine.nam")},
      {"a pack that is gone", Path(std::string(kHardNames[1].bytes) + ".zip")},
      {"a name of the start folder", std::string(kHardNames[2].bytes) + ".nam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteRecord(c.recorded);
    {
      ErrorBoxWatcher boxes;
      Open();
      ASSERT_EQ(boxes.Count(), 1);
      EXPECT_EQ(boxes.Last().caption, kAppTitle);
      EXPECT_NE(boxes.Last().text.find(Wide(c.recorded)), std::wstring::npos)
          << Ansi(boxes.Last().text);
      EXPECT_NE(boxes.Last().text.find(L"見つかりません"), std::wstring::npos);
      EXPECT_TRUE(boxes.Last().okOnly);
    }
    ExpectDefaultsAndNoFile();
    EXPECT_TRUE(IsWindowVisible(Form()));
    ASSERT_NO_FATAL_FAILURE(ConfirmQuit());
    EXPECT_EQ(RecordIn(folder_.Dir()), c.recorded);
  }
}

// Another file taken (loaded, saved, a new table) is what the quit records.
TEST_F(MissingRecordTest, TheKeptRecordGivesWayToAFileLoadedSavedOrInitialised) {
  const std::string recorded = AbsentDrive() + "mine.nam";
  const std::string other = Path(std::string(kHardNames[3].bytes) + ".nam");
  WriteBytes(other, "");
  struct Case {
    const char* label;
    const char* button;
    std::string chosen;  // in the dialog; empty for none
    std::string quitRecords;
  };
  const Case cases[] = {
      {"loaded", "Button4", other, other},
      {"saved", "Button10", Path("saved.nam"), Path("saved.nam")},
      {"initialised", "Button3", "", "no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteRecord(recorded);
    {
      ErrorBoxWatcher boxes;
      Open();
      ASSERT_EQ(boxes.Count(), 1);
    }
    if (c.chosen.empty()) {
      Press(C(c.button));
    } else {
      PressAndChoose(C(c.button), c.chosen);
    }
    ASSERT_NO_FATAL_FAILURE(ConfirmQuit());
    EXPECT_EQ(RecordIn(folder_.Dir()), c.quitRecords);
  }
}

// Nothing recorded, the failure texts a quit records, and a file that is there
// but no set file (a folder) start quietly with "no file", which a quit
// records.
TEST_F(MissingRecordTest, NoFileRecordedOrOneThatIsThereStartsWithoutABox) {
  CreateDirectoryA(Path(kHyouSo).c_str(), nullptr);
  const char* const recorded[] = {nullptr, "", kNoFile, kSaveFailed};
  for (const char* name : recorded) {
    SCOPED_TRACE(name ? name : "(no teacher.ini)");
    DeleteFileA(Path("teacher.ini").c_str());
    if (name) WriteRecord(name);
    {
      ErrorBoxWatcher boxes;
      Open();
      EXPECT_EQ(boxes.Count(), 0);
    }
    ExpectDefaultsAndNoFile();
    ASSERT_NO_FATAL_FAILURE(ConfirmQuit());
    EXPECT_EQ(RecordIn(folder_.Dir()), "no file");
  }
  WriteRecord(Path(kHyouSo));
  {
    ErrorBoxWatcher boxes;
    Open();
    EXPECT_EQ(boxes.Count(), 0) << "a folder is there";
  }
  EXPECT_EQ(AnsiTextOf(C("Edit1")), "no file");
}

}  // namespace
}  // namespace efx::test
