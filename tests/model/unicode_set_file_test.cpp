// Set files saved by Notepad as UTF-8 or UTF-16 load as code page 932, as
// the file dialogs turn a name; Shift-JIS ones load byte for byte.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "controls/media_fixtures.h"
#include "model/apply_set.h"
#include "model/effect_set.h"
#include "model/field_file.h"
#include "setfile/set_file.h"
#include "setfile/set_file_codec.h"
#include "pack/set_loading.h"
#include "model/start_dir.h"
#include "system/ansi_path.h"
#include "support/ansi_wide.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "support/unicode_text.h"

namespace efx {
namespace {

using test::Ansi;
using test::ReadBytes;
using test::WriteBytes;

// Outside code page 932, and a teacher's text: "Café〜" (its "〜" is not
// the code page's "～").
const std::wstring kUnspellable = L"Caf\x00e9\x301c";

class UnicodeSetFileTest : public ::testing::TestWithParam<test::NotepadSave> {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u);
    ResetAllSets();
    CurrentSet = 5;
    StartDir = folder_.Dir();
    ASSERT_TRUE(CreateDirectoryW((wideDir_ + L"表ソ").c_str(), nullptr));
    WriteBytes(Ansi(picture_), "picture");
    HANDLE file = CreateFileW(unspellableFile_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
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
  const std::wstring unspellableFile_ = wideDir_ + L"表ソ\\" + kUnspellable + L".wav";
  const std::string target_ = folder_.Dir() + "sets.nam";
};

// A field is spelled for Windows where it is used, not at load: what code page
// 932 cannot spell stays what the file says until a file is looked for.
TEST_P(UnicodeSetFileTest, LoadsAsCodePage932AndSpellsAFieldWhereItIsUsed) {
  const std::wstring lines[] = {
      L"ソフト表 ①",
      picture_,
      unspellableFile_,                         // has a short form
      L"表ソ\\gone " + kUnspellable + L".bmp",  // has none: no file
      L"表ソ\\正解 ソフト①.bmp",                // relative, as written
      L"",
      L"能力十",
  };
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\r\n";
  Load(text);

  const EffectSet& set0 = SetTable[0];
  EXPECT_EQ(set0[Field::SetName].View(), Ansi(lines[0]));
  EXPECT_EQ(set0[Field::CorrectImage].View(), Ansi(picture_));
  const std::string standIn(set0[Field::CorrectSound].View());
  EXPECT_NE(standIn.find('?'), std::string::npos) << standIn;
  const FieldFile sound = LocateFieldFile(set0[Field::CorrectSound]);
  EXPECT_EQ(sound.place, FieldPlace::Stored);
  EXPECT_EQ(sound.path.find('?'), std::string::npos) << sound.path;
  EXPECT_EQ(GetFileAttributesA(sound.path.c_str()), GetFileAttributesW(unspellableFile_.c_str()))
      << sound.path;
  const FieldFile missing = LocateFieldFile(set0[Field::WrongImage]);
  EXPECT_EQ(missing.place, FieldPlace::Missing);
  EXPECT_EQ(GetFileAttributesA(missing.path.c_str()), INVALID_FILE_ATTRIBUTES) << missing.path;
  EXPECT_EQ(set0[Field::WrongSound].View(), Ansi(lines[4]));
  EXPECT_EQ(set0[Field::NormalImage].View(), "");
  EXPECT_EQ(SetTable[1][Field::SetName].View(), Ansi(lines[6]));
  EXPECT_EQ(SetTable[1][Field::CorrectImage].View(), "");
  EXPECT_EQ(SetTable[20][Field::NormalImage].View(), "");
}

// A relative name code page 932 cannot spell, beside the set file in a
// folder other than the start folder, is found there when used.
TEST_P(UnicodeSetFileTest, FindsAUnicodeNameBesideTheSetFileWhenUsed) {
  const std::wstring elsewhere = wideDir_ + L"表ソ\\";
  const std::wstring beside = elsewhere + L"caf\x00e9 " + kUnspellable + L".wav";
  HANDLE file = CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  const std::string setFile = Ansi(elsewhere) + "sets.nam";
  WriteBytes(setFile,
             test::SavedAs(GetParam().encoding, L"x\r\ncaf\x00e9 " + kUnspellable + L".wav\r\n"));
  SetFileName = setFile;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  const std::string field(SetTable[0][Field::CorrectImage].View());
  EXPECT_TRUE(IsRelativePath(field)) << field;
  const FieldFile found = LocateFieldFile(SetTable[0][Field::CorrectImage]);
  EXPECT_EQ(found.place, FieldPlace::BesideSetFile);
  EXPECT_EQ(GetFileAttributesA(found.path.c_str()), GetFileAttributesW(beside.c_str()))
      << found.path;
}

// A save writes the encoding the file was read in, every line as it was:
// relative stays relative, and nothing becomes "?".
TEST_P(UnicodeSetFileTest, SavesInTheEncodingItWasLoadedIn) {
  const std::wstring kept[] = {L"Caf\x00e9 \U0001F3B5 \x2014 \x301c",
                               L"caf\x00e9.wav",
                               unspellableFile_,
                               L"gone\\caf\x00e9.wav",
                               picture_,
                               L"表ソ\\正解 ソフト①.bmp"};
  std::wstring text;
  for (int line = 0; line < kSetFileLines; ++line) text += kept[line % kFieldCount] + L"\r\n";
  Load(text);
  SaveSetFile(target_);
  EXPECT_EQ(SetFileName, target_);
  EXPECT_TRUE(ReadBytes(target_) == test::SavedAs(GetParam().encoding, text));

  // A field changed in the window is saved as what it now says.
  SetTable[3][Field::CorrectSound].Assign(Ansi(L"新しい音.wav"));
  SaveSetFile(target_);
  const std::string reread = ReadBytes(target_);
  const std::size_t line = 3 * kFieldCount + 2;
  std::wstring expected;
  for (int n = 0; n < kSetFileLines; ++n) {
    expected += (n == static_cast<int>(line) ? L"新しい音.wav" : kept[n % kFieldCount]) + L"\r\n";
  }
  EXPECT_TRUE(reread == test::SavedAs(GetParam().encoding, expected));
}

// 🐱 and 🐶 both read "??" in code page 932: each field keeps its own text, in
// a folder of any name, whatever else is read meanwhile.
class OwnTextTest : public ::testing::TestWithParam<test::HardName> {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u);
    ResetAllSets();
    StartDir = folder_.Dir();
    ASSERT_TRUE(CreateDirectoryW(wideFolder_.c_str(), nullptr));
    for (const auto& [name, bytes] : {std::pair{kCat, cat_}, std::pair{kDog, dog_}}) {
      ASSERT_TRUE(test::WriteBytesW(wideFolder_ + name, bytes));
    }
  }
  // Set n names its sound by the whole path, set m by its name beside the set file.
  std::wstring SetFileText(int n, const wchar_t* whole, int m, const wchar_t* beside) const {
    std::wstring text;
    for (int line = 0; line < kSetFileLines; ++line) {
      const int set = line / kFieldCount;
      const bool sound = line % kFieldCount == static_cast<int>(Field::CorrectSound);
      if (sound && set == n) text += wideFolder_ + whole;
      if (sound && set == m) text += beside;
      text += L"\r\n";
    }
    return text;
  }
  std::string AppliedSound(int set) {
    CurrentSet = set;
    ApplyCurrentSet();
    return ReadBytes(folder_.Dir() + "maru1.wav");
  }

  static constexpr const wchar_t* kCat = L"\U0001F431.wav";
  static constexpr const wchar_t* kDog = L"\U0001F436.wav";
  test::ScratchFolder folder_;
  const std::wstring wideFolder_ = test::Wide(folder_.Dir() + GetParam().bytes + "\\");
  const std::string setFile_ = Ansi(wideFolder_) + "sets.nam";
  const std::string cat_ = test::WaveBytes(60);
  const std::string dog_ = test::WaveBytes(70);
};

TEST_P(OwnTextTest, TwoNamesCodePage932CannotSpellApplyAndSaveAsThemselves) {
  const std::string bytes = test::Utf8Bytes(SetFileText(1, kCat, 2, kDog));
  WriteBytes(setFile_, bytes);
  SetFileName = setFile_;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  ASSERT_EQ(SetAt(1)[Field::CorrectSound].View().substr(Ansi(wideFolder_).size()), "??.wav");
  ASSERT_EQ(SetAt(2)[Field::CorrectSound].View(), "??.wav");
  EXPECT_EQ(AppliedSound(1), cat_);
  EXPECT_EQ(AppliedSound(2), dog_);
  SaveSetFile(setFile_);
  ASSERT_EQ(SetFileName, setFile_);
  EXPECT_TRUE(ReadBytes(setFile_) == bytes);

  // Another file read, not loaded (an old pack looked at), with the dog in
  // set 1 and the cat in set 2.
  SetTableArray other;
  SetFileTableReader reader(other);
  reader.Feed(test::Utf8Bytes(SetFileText(1, kDog, 2, kCat)));
  reader.Finish();
  EXPECT_EQ(AppliedSound(1), cat_);
  EXPECT_EQ(AppliedSound(2), dog_);
  SaveSetFile(setFile_);
  EXPECT_TRUE(ReadBytes(setFile_) == bytes);
}

INSTANTIATE_TEST_SUITE_P(HardNames, OwnTextTest, ::testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);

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

TEST_P(ShiftJisSetFileTest, LoadsAndSavesByteForByte) {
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
  SaveSetFile(target);
  ASSERT_EQ(SetFileName, target);
  std::string saved = bytes;
  for (int line = kFieldCount; line < kSetFileLines; ++line) saved += "\r\n";
  EXPECT_TRUE(ReadBytes(target) == saved);
}

INSTANTIATE_TEST_SUITE_P(HardNames, ShiftJisSetFileTest, ::testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);
INSTANTIATE_TEST_SUITE_P(Utf8Lookalikes, ShiftJisSetFileTest,
                         ::testing::ValuesIn(test::kUtf8LookalikeNames), test::HardNameLabel);

}  // namespace
}  // namespace efx
