// Set files saved by Notepad as UTF-8 or UTF-16 load as code page 932, as
// the file dialogs turn a name; Shift-JIS ones load byte for byte.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "model/effect_set.h"
#include "model/set_file.h"
#include "model/set_file_codec.h"
#include "model/start_dir.h"
#include "support/ansi_wide.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "support/unicode_text.h"

namespace efx {
namespace {

using test::Ansi;
using test::ReadBytes;
using test::WriteBytes;

// Hangul is outside code page 932.
const std::wstring kHangul = L"\xd55c\xae00";

class UnicodeSetFileTest : public ::testing::TestWithParam<test::NotepadSave> {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u);
    ResetAllSets();
    CurrentSet = 5;
    StartDir = folder_.Dir();
    ASSERT_TRUE(CreateDirectoryW((wideDir_ + L"表ソ").c_str(), nullptr));
    WriteBytes(Ansi(picture_), "picture");
    HANDLE file = CreateFileW(hangulFile_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }

  void Load(const std::wstring& text) {
    WriteBytes(target_, test::SavedAs(GetParam().encoding, text));
    SetFileName = target_;
    LoadSetFile();
    EXPECT_EQ(SetFileName, target_);
    EXPECT_EQ(CurrentSet, 1);
  }

  test::ScratchFolder folder_;
  const std::wstring wideDir_ = test::Wide(folder_.Dir());
  const std::wstring picture_ = wideDir_ + L"表ソ\\正解 ソフト①.bmp";
  const std::wstring hangulFile_ = wideDir_ + L"表ソ\\" + kHangul + L".wav";
  const std::string target_ = folder_.Dir() + "sets.nam";
};

TEST_P(UnicodeSetFileTest, LoadsAsCodePage932AsTheFileDialogsTurnAName) {
  const std::wstring lines[] = {
      L"ソフト表 ①",
      picture_,
      hangulFile_,                         // has a short form
      L"表ソ\\gone " + kHangul + L".bmp",  // has none: no file
      L"表ソ\\正解 ソフト①.bmp",           // relative, as written
      L"",
      L"能力十",
  };
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\r\n";
  Load(text);

  const EffectSet& set0 = SetTable[0];
  EXPECT_EQ(set0[Field::SetName].View(), Ansi(lines[0]));
  EXPECT_EQ(set0[Field::CorrectImage].View(), Ansi(picture_));
  const std::string shortForm(set0[Field::CorrectSound].View());
  EXPECT_EQ(shortForm.find('?'), std::string::npos) << shortForm;
  EXPECT_EQ(GetFileAttributesA(shortForm.c_str()), GetFileAttributesW(hangulFile_.c_str()))
      << shortForm;
  const std::string missing(set0[Field::WrongImage].View());
  EXPECT_NE(missing.find('?'), std::string::npos) << missing;
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES) << missing;
  EXPECT_EQ(set0[Field::WrongSound].View(), Ansi(lines[4]));
  EXPECT_EQ(set0[Field::NormalImage].View(), "");
  EXPECT_EQ(SetTable[1][Field::SetName].View(), Ansi(lines[6]));
  EXPECT_EQ(SetTable[1][Field::CorrectImage].View(), "");
  EXPECT_EQ(SetTable[20][Field::NormalImage].View(), "");
}

// A save writes the set file's own format, whatever the file loaded was.
TEST_P(UnicodeSetFileTest, SavesCodePage932AfterLoading) {
  std::wstring text;
  for (int line = 0; line < kSetFileLines; ++line) {
    text += (line % kFieldCount == 0 ? L"ソフト表" : picture_) + L"\r\n";
  }
  Load(text);
  SaveSetFile(target_);
  EXPECT_EQ(SetFileName, target_);
  EXPECT_TRUE(ReadBytes(target_) == Ansi(text));
}

INSTANTIATE_TEST_SUITE_P(Saves, UnicodeSetFileTest, ::testing::ValuesIn(test::kNotepadSaves),
                         test::NotepadSaveLabel);

// Only a mark makes a Latin letter Unicode; "¥" then has no spelling, and
// never becomes "\" by a best fit.
TEST(UnicodeSetFileMarkTest, TurnsNoCharacterIntoASeparator) {
  ASSERT_EQ(GetACP(), 932u);
  test::ScratchFolder folder;
  ASSERT_TRUE(CreateDirectoryA((folder.Dir() + "a").c_str(), nullptr));
  WriteBytes(folder.Dir() + "a\\b.bmp", "picture");
  const std::string target = folder.Dir() + "sets.nam";
  for (test::TextEncoding encoding :
       {test::TextEncoding::Utf8Mark, test::TextEncoding::Utf16LeMark}) {
    WriteBytes(target, test::SavedAs(encoding, L"x\r\n" + test::Wide(folder.Dir()) +
                                                   L"a\x00a5"
                                                   L"b.bmp\r\na\x2215"
                                                   L"b.bmp\r\n"));
    SetFileName = target;
    LoadSetFile();
    EXPECT_EQ(SetTable[0][Field::CorrectImage].View(), folder.Dir() + "a?b.bmp");
    EXPECT_EQ(SetTable[0][Field::CorrectSound].View(), "a?b.bmp");
  }
}

// A Shift-JIS set file naming them loads byte for byte: none is taken for
// UTF-8.
class ShiftJisSetFileTest : public ::testing::TestWithParam<test::HardName> {};

TEST_P(ShiftJisSetFileTest, LoadsByteForByte) {
  ASSERT_EQ(GetACP(), 932u);
  test::ScratchFolder folder;
  const std::string name = GetParam().bytes;
  const std::string fields[] = {name,
                                folder.Dir() + name + "\\" + name + ".bmp",
                                name + ".wav",
                                name + "\\" + name + " " + name + ".bmp",
                                "C:\\" + name + "\\a.wav",
                                name};
  std::string bytes;
  for (const std::string& field : fields) bytes += field + "\r\n";
  const std::string target = folder.Dir() + name + ".nam";
  WriteBytes(target, bytes);
  SetFileName = target;
  LoadSetFile();
  ASSERT_EQ(SetFileName, target);
  for (int f = 0; f < kFieldCount; ++f) {
    EXPECT_EQ(SetTable[0].fields[static_cast<std::size_t>(f)].View(), fields[f]) << "field " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(HardNames, ShiftJisSetFileTest, ::testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);
INSTANTIATE_TEST_SUITE_P(Utf8Lookalikes, ShiftJisSetFileTest,
                         ::testing::ValuesIn(test::kUtf8LookalikeNames), test::HardNameLabel);

}  // namespace
}  // namespace efx
