// Where a used take goes: 録音 beside the set file or the drill's folder, a
// name of the set and the row never over a file that is there, and nothing
// left behind on a disk that refuses it.
#include "model/recorded_sound.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/field_file.h"
#include "model/start_dir.h"
#include "support/ansi_wide.h"
#include "support/full_disk.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"

namespace efx {
namespace {

using test::Ansi;
using test::FileExists;
using test::ReadBytes;
using test::WriteBytes;

class RecordedSoundTest : public ::testing::TestWithParam<test::HardName> {
 protected:
  void SetUp() override {
    drill_ = PathInFolder(folder_.Path(), "drill") + "\\";
    sets_ = PathInFolder(folder_.Path(), GetParam().bytes) + "\\";
    CreateDirectoryA(drill_.c_str(), nullptr);
    CreateDirectoryA(sets_.c_str(), nullptr);
    StartDir = drill_;
  }
  void TearDown() override {
    SetFileFolder.clear();
    PackTopFolder.clear();
  }
  std::vector<std::int16_t> take_ = std::vector<std::int16_t>(4410, 1000);
  test::ScratchFolder folder_;
  std::string drill_, sets_;
};

TEST_P(RecordedSoundTest, GoesBesideTheSetFileOrElseTheDrillsFolder) {
  struct Case {
    bool setFile;
    Field field;
    int set;
    const wchar_t* name;
  };
  for (const Case c : {Case{true, Field::CorrectSound, 3, L"セット3_正解音.wav"},
                       Case{true, Field::WrongSound, 20, L"セット20_誤答音.wav"},
                       Case{false, Field::CorrectSound, 1, L"セット1_正解音.wav"}}) {
    SetFileFolder = c.setFile ? sets_ : std::string();
    const std::string folder = (c.setFile ? sets_ : drill_) + RecordingFolderName();
    const auto saved = SaveRecording(c.set, c.field, take_, 44100);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->field, RecordingFolderName() + "\\" + Ansi(c.name));
    EXPECT_EQ(saved->path, PathInFolder(folder, Ansi(c.name)));
    const std::string bytes = ReadBytes(saved->path);
    ASSERT_EQ(bytes.size(), 44u + take_.size() * 2);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(LocateFieldFile(FieldText(saved->field)).path, saved->path) << "the row finds its file";
  }
}

// A file of the name, beside the set file or in the drill's folder where a
// relative name is looked for first, is never written over.
TEST_P(RecordedSoundTest, NeverWritesOverAFileThatIsThere) {
  SetFileFolder = sets_;
  const std::string name = Ansi(L"セット3_正解音.wav"), second = Ansi(L"セット3_正解音-2.wav");
  for (const std::string& base : {sets_, drill_}) {
    CreateDirectoryA((base + RecordingFolderName()).c_str(), nullptr);
  }
  WriteBytes(PathInFolder(sets_ + RecordingFolderName(), name), "hers");
  WriteBytes(PathInFolder(drill_ + RecordingFolderName(), second), "drill's");
  const auto saved = SaveRecording(3, Field::CorrectSound, take_, 44100);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->field, RecordingFolderName() + "\\" + Ansi(L"セット3_正解音-3.wav"));
  EXPECT_EQ(ReadBytes(PathInFolder(sets_ + RecordingFolderName(), name)), "hers");
  EXPECT_EQ(ReadBytes(PathInFolder(drill_ + RecordingFolderName(), second)), "drill's");
}

INSTANTIATE_TEST_SUITE_P(HardNames, RecordedSoundTest, ::testing::ValuesIn(test::kHardNames),
                         [](const auto& info) { return std::string(info.param.label); });

// A full disk and a read-only one: nothing, and nothing left behind.
TEST(RecordedSoundDiskTest, ADiskThatRefusesItLeavesNothing) {
  const char* small = test::SmallDisk();
  const char* readonly = std::getenv("EFX_READONLY_DISK");
  ASSERT_NE(small, nullptr) << test::kNoSmallDisk;
  ASSERT_NE(readonly, nullptr);
  const std::vector<std::int16_t> take(44100 * 2, 1000);  // bigger than the small disk
  for (const char* disk : {small, readonly}) {
    test::ScratchFolder folder(disk == small ? small : "");
    const std::string base = disk == small ? folder.Dir() : std::string(readonly) + "\\";
    SetFileFolder = base;
    StartDir = base;
    const std::vector<std::string> before = test::FilesIn(base);
    EXPECT_FALSE(SaveRecording(1, Field::CorrectSound, take, 44100)) << disk;
    EXPECT_EQ(test::FilesIn(base), before) << disk;
    SetFileFolder.clear();
  }
}

}  // namespace
}  // namespace efx
