// Where a field's file is found: at its stored path, else beside the set
// file, never one of the files applying writes; and apply, the packer and
// the loads all go by it.
#include "model/field_file.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/apply_set.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "setfile/set_file_codec.h"
#include "pack/set_loading.h"
#include "model/start_dir.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"

namespace efx {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// A field, and where it is found.
struct Located {
  std::string field;
  std::string path;
  FieldPlace place;
};

void ExpectLocated(const std::vector<Located>& cases) {
  for (const Located& c : cases) {
    SCOPED_TRACE(c.field);
    const FieldFile found = LocateFieldFile(FieldText(c.field));
    EXPECT_EQ(found.path, c.path);
    EXPECT_EQ(found.place, c.place);
  }
}

// The drill's folder and, beside it, the folder a set file was carried to
// with its files; the teacher's own folder is gone.
class FieldFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u);
    ASSERT_TRUE(CreateDirectoryA(drill_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(carried_.c_str(), nullptr));
    ResetAllSets();
    CurrentSet = 1;
    StartDir = drill_;
    SetFileFolder = carried_;
    PackTopFolder.clear();
  }
  void TearDown() override {
    SetFileFolder.clear();
    PackTopFolder.clear();
  }

  test::ScratchFolder folder_;
  const std::string drill_ = folder_.Dir() + "drill\\";
  const std::string carried_ = folder_.Dir() + "usb\\";
  const std::string teacher_ = "C:\\Users\\sensei\\" + std::string(test::kHyouSo) + "\\";
};

TEST_F(FieldFileTest, EachFieldIsFoundWhereTheRuleSays) {
  WriteBytes(drill_ + "seikai.bmp", "drill's own");
  WriteBytes(carried_ + "seikai.bmp", "carried");
  WriteBytes(carried_ + "neko.jpg", "carried neko");
  WriteBytes(folder_.Dir() + "here.wav", "stored");
  WriteBytes(carried_ + "here.wav", "carried here");
  CreateDirectoryA((carried_ + "sub").c_str(), nullptr);
  WriteBytes(carried_ + "sub\\inu.wav", "carried inu");
  CreateDirectoryA((carried_ + "folder.bmp").c_str(), nullptr);
  const std::vector<Located> cases = {
      {"seikai.bmp", drill_ + "seikai.bmp", FieldPlace::Stored},
      {folder_.Dir() + "here.wav", folder_.Dir() + "here.wav", FieldPlace::Stored},
      {"neko.jpg", carried_ + "neko.jpg", FieldPlace::BesideSetFile},
      {"sub\\inu.wav", carried_ + "sub\\inu.wav", FieldPlace::BesideSetFile},
      {teacher_ + "neko.jpg", carried_ + "neko.jpg", FieldPlace::BesideSetFile},
      {"\\\\server\\share\\NEKO.JPG", carried_ + "NEKO.JPG", FieldPlace::BesideSetFile},
      {teacher_ + "sub\\inu.wav", teacher_ + "sub\\inu.wav", FieldPlace::Missing},
      {teacher_ + "gone.bmp", teacher_ + "gone.bmp", FieldPlace::Missing},
      {"gone.bmp", drill_ + "gone.bmp", FieldPlace::Missing},
      {"folder.bmp", drill_ + "folder.bmp", FieldPlace::Missing},
      {teacher_, teacher_, FieldPlace::Missing},
      {"", drill_, FieldPlace::Missing},
  };
  ExpectLocated(cases);
  for (const Located& c : cases) EXPECT_EQ(FieldFilePath(FieldText(c.field)), c.path) << c.field;
}

// The carried folder as a pack unpacked, its set file one folder deep: its
// relative fields are found inside it alone, before any file of the same
// name in the drill's folder; a bare name it lacks is the drill's own.
TEST_F(FieldFileTest, APacksRelativeFieldsAreFoundInsideThePackAlone) {
  PackTopFolder = carried_;
  SetFileFolder = carried_ + "set\\";
  CreateDirectoryA(SetFileFolder.c_str(), nullptr);
  CreateDirectoryA((carried_ + "pics").c_str(), nullptr);
  CreateDirectoryA((drill_ + "sub").c_str(), nullptr);
  WriteBytes(drill_ + "seikai.bmp", "drill's own");
  WriteBytes(drill_ + "seikai.wav", "drill's own");
  WriteBytes(SetFileFolder + "seikai.wav", "packed");
  WriteBytes(drill_ + "sub\\inu.wav", "drill's");
  WriteBytes(folder_.Dir() + "x.jpg", "outside");
  WriteBytes(carried_ + "pics\\neko.jpg", "packed neko");
  WriteBytes(drill_ + "neko.jpg", "drill's neko");
  const std::vector<Located> cases = {
      {"seikai.bmp", drill_ + "seikai.bmp", FieldPlace::Stored},
      {"seikai.wav", SetFileFolder + "seikai.wav", FieldPlace::BesideSetFile},
      {"..\\pics\\neko.jpg", carried_ + "pics\\neko.jpg", FieldPlace::BesideSetFile},
      {"../pics/./neko.jpg", carried_ + "pics\\neko.jpg", FieldPlace::BesideSetFile},
      {"..\\neko.jpg", carried_ + "neko.jpg", FieldPlace::Missing},
      {"sub\\inu.wav", SetFileFolder + "sub\\inu.wav", FieldPlace::Missing},
      {"..\\..\\x.jpg", "", FieldPlace::Missing},
      {"..\\..\\..\\..\\..\\x.jpg", "", FieldPlace::Missing},
      {"..\\..\\drill\\seikai.bmp", "", FieldPlace::Missing},
      {"..\\pics\\neko.jpg:x", "", FieldPlace::Missing},
      {"..\\pics\\con.jpg", "", FieldPlace::Missing},
  };
  // The pack's own fields, as its set file gave them.
  PackFields = std::make_unique<SetTableArray>();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    (*PackFields)[1 + static_cast<int>(i / 5)].fields[1 + i % 5].Assign(cases[i].field);
  }
  ExpectLocated(cases);
  PackFields.reset();
}

TEST_F(FieldFileTest, NothingIsFoundBesideASetFileBeforeOneIsLoaded) {
  WriteBytes(carried_ + "neko.jpg", "carried neko");
  SetFileFolder.clear();
  EXPECT_EQ(LocateFieldFile(FieldText("neko.jpg")).place, FieldPlace::Missing);
  EXPECT_EQ(LocateFieldFile(FieldText(teacher_ + "neko.jpg")).place, FieldPlace::Missing);
}

// A set file kept in the drill's folder: its missing files must not be taken
// for what the last apply wrote there, however the name or folder is spelled.
TEST_F(FieldFileTest, TheFilesApplyWroteAreNeverFoundForAMissingOne) {
  for (const char* name : {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav", "mascot.bmp"}) {
    WriteBytes(drill_ + name, "last apply");
  }
  char shortName[MAX_PATH];
  ASSERT_GT(GetShortPathNameA(drill_.c_str(), shortName, MAX_PATH), 0u);
  const std::string spellings[] = {drill_, shortName, folder_.Dir() + "DRILL\\",
                                   folder_.Dir() + "drill\\.\\"};
  const std::string fields[] = {teacher_ + "maru1.bmp", teacher_ + "MARU1.WAV",
                                teacher_ + "Batu1.bmp", teacher_ + "batu1.wav",
                                "\\\\server\\share\\mascot.BMP"};
  for (const std::string& spelling : spellings) {
    SetFileFolder = spelling;
    for (const std::string& field : fields) {
      SCOPED_TRACE(spelling + " " + field);
      const FieldFile found = LocateFieldFile(FieldText(field));
      EXPECT_EQ(found.place, FieldPlace::Missing);
      EXPECT_EQ(found.path, field);
    }
  }
  // Stored where it is, it is that file.
  EXPECT_EQ(LocateFieldFile(FieldText(drill_ + "maru1.bmp")).place, FieldPlace::Stored);
  EXPECT_EQ(LocateFieldFile(FieldText("maru1.bmp")).place, FieldPlace::Stored);
}

TEST_F(FieldFileTest, ApplyTakesMovedFilesFromBesideTheSetFileAndRewritesNothing) {
  const char* names[5] = {"a.bmp", "b.wav", "c.bmp", "d.wav", "e.bmp"};
  for (int row = 0; row < 5; ++row) {
    WriteBytes(carried_ + names[row], std::string("moved ") + names[row]);
    SetAt(1).fields[row + 1].Assign(row % 2 ? std::string(names[row]) : teacher_ + names[row]);
  }
  const SetTableArray before = SetTable;

  EXPECT_TRUE(ApplyCurrentSet());

  const char* applied[5] = {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav", "mascot.bmp"};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(ReadBytes(drill_ + applied[row]), std::string("moved ") + names[row]);
  }
  EXPECT_EQ(SetTable, before);
}

// Loading a set file makes its folder the one looked in; a failed load keeps
// the folder of the table's own set file.
TEST_F(FieldFileTest, ALoadSetsTheFolderAndAFailedOneKeepsIt) {
  const std::string setFile = carried_ + "set.nam";
  WriteBytes(setFile, EncodeSetFile(SetTable));
  SetFileFolder.clear();
  SetFileName = setFile;
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(SetFileFolder, carried_);
  SetFileName = folder_.Dir() + "gone.nam";
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::NotOpened);
  EXPECT_EQ(SetFileName, kNoFile);
  EXPECT_EQ(SetFileFolder, carried_);
}

class FieldFileHardNameTest : public FieldFileTest,
                              public ::testing::WithParamInterface<test::HardName> {};

TEST_P(FieldFileHardNameTest, HardNamesAreFoundBesideASetFileInAFolderOfThatName) {
  const std::string name = GetParam().bytes;
  SetFileFolder = carried_ + name + "\\";
  ASSERT_TRUE(CreateDirectoryA(SetFileFolder.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((SetFileFolder + name).c_str(), nullptr));
  WriteBytes(SetFileFolder + name + ".bmp", "picture");
  WriteBytes(SetFileFolder + name + "\\" + name + ".wav", "sound");
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\" + name + "\\" + name + ".bmp", SetFileFolder + name + ".bmp"},
      {name + ".bmp", SetFileFolder + name + ".bmp"},
      {name + "\\" + name + ".wav", SetFileFolder + name + "\\" + name + ".wav"},
  };
  for (const auto& [field, path] : cases) {
    SCOPED_TRACE(field);
    const FieldFile found = LocateFieldFile(FieldText(field));
    EXPECT_EQ(found.place, FieldPlace::BesideSetFile);
    EXPECT_EQ(found.path, path);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, FieldFileHardNameTest, ::testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);

}  // namespace
}  // namespace efx
