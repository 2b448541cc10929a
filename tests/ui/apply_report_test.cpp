// The apply button on the real window: a row that keeps its old file is named
// in one box with its file and why; a full success shows nothing.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/media_fixtures.h"
#include "form_actions.h"
#include "model/effect_set.h"
#include "model/start_dir.h"
#include "support/full_disk.h"
#include "support/hard_names.h"
#include "support/test_media.h"

namespace efx::test {
namespace {

// Indexed by field number, as Destination(2) gives maru1.wav for the correct sound. Index 0 has no
// file, and adding its nullptr to a string is undefined, so the loops over this table start at 1.
constexpr const char* kDestinations[] = {nullptr,     "maru1.bmp", "maru1.wav",
                                         "batu1.bmp", "batu1.wav", "mascot.bmp"};

class ApplyReportTest : public FormTest {
 protected:
  // StartDir is a global, and the last test points it at other disks. It is emptied so that no
  // later test inherits it, but only after the base class has finished with the form.
  void TearDown() override {
    FormTest::TearDown();
    StartDir.clear();
  }
  std::string Path(const std::string& name) const { return folder_.Dir() + name; }
  std::string Destination(int f) const { return StartDir + kDestinations[f]; }
  // Three bytes that are neither a bitmap nor a wave, so a comparison afterwards tells a kept file
  // from a replaced one.
  void OldDestinations() {
    for (int f = 1; f < kFieldCount; ++f) WriteBytes(Destination(f), "old");
  }
  // Presses apply and returns what the boxes said (none: empty).
  std::vector<std::wstring> Apply() {
    // The watcher must exist before the press, or a box the press raises would be missed.
    ErrorBoxWatcher boxes;
    PressGlyph(C("SpeedButton1"));
    Pump(Form(), 50);
    std::vector<std::wstring> texts;
    if (boxes.Count() > 0) texts.push_back(boxes.Last().text);
    // The result holds the last box at most, so a caller's size check cannot notice a second box;
    // this line does.
    EXPECT_LE(boxes.Count(), 1) << "one box for all rows";
    return texts;
  }
};

TEST_F(ApplyReportTest, EachRowThatKeptItsOldFileIsNamedWithItsFileAndWhy) {
  Open();
  OldDestinations();
  const std::string good = Path("good.bmp");
  WriteBytes(good, BitmapBytes(4, 4));
  WriteBytes(Path("held.wav"), WaveBytes(100));
  // This name's last byte before ".png" is 0x5C, the same as a backslash. The file is never
  // written, which is what makes the row fail.
  const std::string missing = Path(std::string(kHardNames[1].bytes) + ".png");
  const std::string quoted = "\"good.bmp\"";  // as Windows 11 copies a path
  struct Row {
    Field field;
    std::string text;
    const wchar_t* label;
    const wchar_t* reason;
  };
  const Row rows[] = {
      {Field::CorrectImage, missing, L"正解画像", L"ファイルが見つかりません。"},
      {Field::CorrectSound, Path("held.wav"), L"正解音", L"が maru1.wav を使っている"},
      {Field::WrongImage, TestMedia("damaged.png"), L"誤答画像", L"読める絵ではありません"},
      {Field::WrongSound, quoted, L"誤答音", L"「\"」を消してください"},
  };
  for (const Row& row : rows) SetAt(1)[row.field].Assign(row.text);
  SetAt(1)[Field::NormalImage].Assign(good);
  // Share mode 0 keeps everyone else from opening maru1.wav, so it is the destination that is
  // held, not the source held.wav. The file must exist already, hence OldDestinations() above.
  HANDLE held = CreateFileA(Destination(2).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const std::vector<std::wstring> said = Apply();
  // Closed before the files are read back below: ReadBytes could not open maru1.wav while this
  // handle is there.
  CloseHandle(held);

  ASSERT_EQ(said.size(), 1u) << "the teacher must be told";
  const std::wstring& text = said[0];
  for (const Row& row : rows) {
    const std::wstring line = std::wstring(row.label) + L"：" + Wide(row.text);
    EXPECT_NE(text.find(line), std::wstring::npos) << text;
    // The search starts at the row's own line, so a reason given earlier in the text does not
    // count. If the line is missing, it starts at npos and fails as well.
    EXPECT_NE(text.find(row.reason, text.find(line)), std::wstring::npos) << text;
  }
  EXPECT_EQ(text.find(L"通常画像"), std::wstring::npos) << "applied rows are not named";
  EXPECT_NE(text.find(L"ほかの絵・音は入れ替えました。"), std::wstring::npos) << text;
  for (int f = 1; f < 5; ++f) EXPECT_EQ(ReadBytes(Destination(f)), "old") << kDestinations[f];
  EXPECT_EQ(ReadBytes(Destination(5)), BitmapBytes(4, 4));
}

TEST_F(ApplyReportTest, AFullSuccessAndARowThatNamesNoFileShowNothing) {
  Open();
  for (int f = 1; f < kFieldCount; ++f) {
    const std::string source = Path("source" + std::to_string(f));
    // Odd fields are pictures and even ones sounds, matching kDestinations: 1, 3 and 5 are .bmp, 2
    // and 4 .wav. The source names carry no extension.
    WriteBytes(source, f % 2 ? BitmapBytes(2, 2) : WaveBytes(50));
    SetAt(1).fields[f].Assign(source);
  }
  SetAt(1)[Field::WrongSound].Assign("");
  EXPECT_TRUE(Apply().empty());
  EXPECT_EQ(ReadBytes(Destination(1)), BitmapBytes(2, 2));
}

// The start folder on a disk that refuses every write, or that is full.
TEST_F(ApplyReportTest, AFolderThatCannotBeWrittenOrAFullDiskIsSaidInHerWords) {
  const char* readOnly = std::getenv("EFX_READONLY_DISK");
  ASSERT_NE(readOnly, nullptr) << "scripts/wine-env.sh mounts EFX_READONLY_DISK";
  ASSERT_NE(SmallDisk(), nullptr) << kNoSmallDisk;
  // Also becomes the working directory, until it is destroyed at the end of the test body, before
  // TearDown.
  ScratchFolder full(SmallDisk());
  FillDiskLeaving(full.Dir());
  struct Case {
    std::string folder;
    const wchar_t* reason;
  };
  const Case cases[] = {{std::string(readOnly) + "\\", L"に書き込めません"},
                        {full.Dir(), L"のディスクがいっぱいです"}};
  Open();
  const std::string picture = Path("photo.png");
  CopyFileA(TestMedia("alpha.png").c_str(), picture.c_str(), FALSE);
  SetAt(1)[Field::CorrectImage].Assign(picture);
  for (const Case& c : cases) {
    // Changed after Open(), so the same form and the same row meet each disk in turn. The folder
    // ends in a backslash because file names are appended to it directly.
    StartDir = c.folder;
    const std::vector<std::wstring> said = Apply();
    ASSERT_EQ(said.size(), 1u) << c.folder;
    EXPECT_NE(said[0].find(L"正解画像：" + Wide(picture)), std::wstring::npos) << said[0];
    EXPECT_NE(said[0].find(Wide(c.folder) + L" " + c.reason), std::wstring::npos) << said[0];
    EXPECT_EQ(said[0].find(L"ほかの絵・音"), std::wstring::npos) << "no other row was applied";
  }
}

}  // namespace
}  // namespace efx::test
