// Packs: a set file and its pictures and sounds saved as one zip on one PC,
// opened on another where the teacher's files are gone; packs made by others,
// hostile or damaged ones among them.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "controls/media_fixtures.h"
#include "model/apply_set.h"
#include "model/effect_set.h"
#include "model/field_file.h"
#include "model/pack_save.h"
#include "model/set_file.h"
#include "model/set_file_codec.h"
#include "model/set_loading.h"
#include "model/start_dir.h"
#include "support/ansi_wide.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"
#include "system/file_stream.h"
#include "system/folder_tree.h"

namespace efx {
namespace {

using test::Ansi;
using test::FileExists;
using test::FilesIn;
using test::ReadBytes;
using test::WriteBytes;

constexpr Field kMedia[5] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                             Field::WrongSound, Field::NormalImage};
constexpr const char* kApplied[5] = {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav",
                                     "mascot.bmp"};

struct PackEntry {
  std::string content;
  std::uint16_t method;
  bool utf8;
  std::uint64_t packedSize;
};

// Every entry of a zip by name, read back through the reader.
std::map<std::string, PackEntry> PackEntries(const std::string& pack) {
  std::map<std::string, PackEntry> entries;
  HANDLE file = CreateFileA(pack.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << pack;
  if (file == INVALID_HANDLE_VALUE) return entries;
  {
    FileSource source(file);
    ZipReader zip(source);
    EXPECT_EQ(zip.Open(), ZipError::None);
    for (const ZipEntry& entry : zip.Entries()) {
      StringSink sink;
      EXPECT_EQ(zip.Extract(entry, sink), ZipError::None) << entry.name;
      entries[entry.name] = {sink.Bytes(), entry.method, entry.utf8, entry.packedSize};
    }
  }
  CloseHandle(file);
  return entries;
}

// Every file below a folder, with its path.
void AllFiles(const std::string& folder, std::vector<std::string>& files) {
  for (const std::string& name : FilesIn(folder)) {
    const std::string path = PathInFolder(folder, name);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      AllFiles(path, files);
    } else {
      files.push_back(path);
    }
  }
}

std::vector<std::string> AllFiles(const std::string& folder) {
  std::vector<std::string> files;
  AllFiles(folder, files);
  return files;
}

// Two "PCs" in one scratch folder: the teacher's, with her pictures and
// sounds and her drill, and another with a drill of its own and a per-user
// folder of its own.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u);
    for (const std::string& folder : {teacher_, teacherDrill_, otherDrill_, appData_}) {
      ASSERT_TRUE(MakeFolderPath(folder)) << folder;
    }
    SetEnvironmentVariableA("LOCALAPPDATA", appData_.c_str());
    DrillsOwnFiles(teacherDrill_);
    DrillsOwnFiles(otherDrill_);
    ResetAllSets();
    CurrentSet = 1;
    StartDir = teacherDrill_;
    SetFileFolder.clear();
  }
  void TearDown() override {
    SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
    SetFileFolder.clear();
  }

  // What every PC's drill has, and the built-in defaults name.
  static void DrillsOwnFiles(const std::string& drill) {
    for (const char* name :
         {"seikai.bmp", "seikai.wav", "machigai.bmp", "machigai.wav", "mascotd.bmp"}) {
      WriteBytes(drill + name, "the drill's own");
    }
  }

  std::string Media(const std::string& name, const std::string& content) {
    const std::string path = teacher_ + name;
    MakeFolderPath(std::string(FolderPart(path)));
    WriteBytes(path, content);
    return path;
  }

  // The other PC: the teacher's files gone, another start folder.
  void MoveToTheOtherPc() {
    RemoveFolderTree(teacher_);
    RemoveFolderTree(teacherDrill_);
    ResetAllSets();
    StartDir = otherDrill_;
    SetFileFolder.clear();
  }

  std::string PacksFolder() const { return appData_ + "efxtune\\packs\\"; }

  test::ScratchFolder folder_;
  const std::string teacher_ = folder_.Dir() + Ansi(L"先生のPC\\ピクチャ\\");
  const std::string teacherDrill_ = folder_.Dir() + Ansi(L"先生のPC\\ドリル\\");
  const std::string otherDrill_ = folder_.Dir() + Ansi(L"別のPC\\計算ドリル 表\\");
  const std::string appData_ = folder_.Dir() + Ansi(L"別のPC\\AppData\\Local\\");
};

TEST_F(PackTest, APackSavedOnOnePcAppliesEveryRowOnAnother) {
  const std::string photo = ReadBytes(test::TestMedia("photo.jpg"));
  const std::string neko1 = Media(Ansi(L"ねこ.jpg"), photo);
  const std::string wave = test::WaveBytes(120);
  const std::string sound = Media(Ansi(L"正解 ソフト.wav"), wave);
  const std::string aNeko = Media("a\\neko.bmp", test::BitmapBytes(5, 3));
  const std::string bNeko = Media("b\\NEKO.bmp", test::BitmapBytes(3, 5));
  const std::string midi = Media("tune.mid", test::MidiBytes());
  const Field fields3[5] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                            Field::WrongSound, Field::NormalImage};
  const std::string set3[5] = {neko1, sound, aNeko, midi, bNeko};
  for (int row = 0; row < 5; ++row) SetAt(3)[fields3[row]].Assign(set3[row]);
  SetAt(7)[Field::CorrectImage].Assign(neko1);  // named twice, packed once
  SetAt(7)[Field::WrongSound].Assign(teacher_ + "gone.wav");
  SetAt(20)[Field::NormalImage].Assign("C:\\nowhere\\" + std::string(test::kHyouSo) + ".bmp");
  const SetTableArray before = SetTable;
  const std::string pack = folder_.Dir() + Ansi(L"持ち出し 表.zip");

  const std::vector<FieldRow> leftOut = SavePack(pack);

  EXPECT_EQ(SetFileName, pack);
  EXPECT_EQ(SetTable, before) << "saving changes no field in the window";
  const std::vector<FieldRow> expectedLeftOut = {{7, Field::WrongSound}, {20, Field::NormalImage}};
  EXPECT_EQ(leftOut, expectedLeftOut);
  const std::map<std::string, PackEntry> entries = PackEntries(pack);
  const std::string setEntry = Ansi(L"持ち出し 表.nam");
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries) {
    names.push_back(name);
    EXPECT_FALSE(entry.utf8) << name;
  }
  const std::vector<std::string> expectedNames = {
      "efxtune_files/NEKO-2.bmp", "efxtune_files/file.jpg", "efxtune_files/file.wav",
      "efxtune_files/neko.bmp",   "efxtune_files/tune.mid", setEntry};
  ASSERT_EQ(names, expectedNames);
  EXPECT_EQ(entries.at("efxtune_files/file.jpg").content, photo);
  EXPECT_EQ(entries.at("efxtune_files/neko.bmp").method, 8) << "a bitmap is deflated";
  // Deflate where it saves a tenth at least, judged on the data.
  for (const auto& [name, entry] : entries) {
    if (entry.method == 8) {
      EXPECT_LE(entry.packedSize * 10, entry.content.size() * 9) << name;
    }
  }
  SetTableArray packed = before;
  const std::string copies[5] = {"file.jpg", "file.wav", "neko.bmp", "tune.mid", "NEKO-2.bmp"};
  for (int row = 0; row < 5; ++row) {
    packed[3][fields3[row]].Assign("efxtune_files\\" + copies[row]);
  }
  packed[7][Field::CorrectImage].Assign("efxtune_files\\file.jpg");
  EXPECT_EQ(entries.at(setEntry).content, EncodeSetFile(packed));

  MoveToTheOtherPc();
  SetFileName = pack;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(SetFileName, pack);
  EXPECT_EQ(SetTable, packed);
  EXPECT_EQ(SetFileFolder.substr(0, PacksFolder().size()), PacksFolder()) << SetFileFolder;
  CurrentSet = 3;
  EXPECT_TRUE(ApplyCurrentSet());
  EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.wav"), wave);
  EXPECT_EQ(ReadBytes(otherDrill_ + "batu1.wav"), test::MidiBytes());
  EXPECT_EQ(ReadBytes(otherDrill_ + "batu1.bmp"), test::BitmapBytes(5, 3));
  EXPECT_EQ(ReadBytes(otherDrill_ + "mascot.bmp"), test::BitmapBytes(3, 5));
  EXPECT_EQ(LocateFieldFile(SetAt(7)[Field::CorrectImage].View()).place, FieldPlace::BesideSetFile);
  EXPECT_EQ(SetAt(1)[Field::CorrectImage].View(), "seikai.bmp") << "the drill's own stays";
}

TEST_F(PackTest, OpeningAPackAgainReplacesItsFolderAndTwoPacksNeverMix) {
  SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "one"));
  const std::string first = folder_.Dir() + "first.zip";
  SavePack(first);
  SetAt(1)[Field::CorrectImage].Assign(Media("two\\one.bmp", "two"));
  const std::string second = folder_.Dir() + "second.zip";
  SavePack(second);
  MoveToTheOtherPc();

  std::vector<std::string> folders;
  for (const std::string& pack : {first, second, first, first}) {
    SetFileName = pack;
    ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
    folders.push_back(SetFileFolder);
    EXPECT_EQ(ReadBytes(FieldFilePath(SetAt(1)[Field::CorrectImage].View())),
              pack == first ? "one" : "two");
  }
  EXPECT_EQ(FilesIn(PacksFolder()).size(), 2u) << "one folder per pack";
  EXPECT_NE(folders[2], folders[3]);
  EXPECT_FALSE(FileExists(folders[2])) << "opened again, the old folder goes";
  EXPECT_TRUE(FileExists(folders[1]));
  EXPECT_TRUE(FileExists(folders[3]));
}

TEST_F(PackTest, ApplyingOneSetTakesOnlyThatSetsFilesIntoAFolderThatGoes) {
  SetAt(2)[Field::CorrectImage].Assign(Media("two.bmp", "set two"));
  SetAt(5)[Field::CorrectImage].Assign(Media("five.bmp", "set five"));
  SetAt(5)[Field::WrongSound].Assign(Media("five.wav", "set five sound"));
  const std::string pack = folder_.Dir() + "room.zip";
  SavePack(pack);
  MoveToTheOtherPc();
  SetFileName = pack;
  std::string unpacked;
  {
    std::optional<TemporaryFolder> files;
    ASSERT_EQ(LoadSetOrPackForSet(5, std::chrono::seconds(10), files), LoadOutcome::Loaded);
    ASSERT_TRUE(files);
    unpacked = files->Path();
    EXPECT_EQ(SetFileFolder, unpacked);
    EXPECT_EQ(FilesIn(unpacked + "efxtune_files"),
              (std::vector<std::string>{"five.bmp", "five.wav"}));
    CurrentSet = 5;
    EXPECT_TRUE(ApplyCurrentSet());
  }
  EXPECT_FALSE(FileExists(unpacked));
  EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.bmp"), "set five");
  EXPECT_EQ(ReadBytes(otherDrill_ + "batu1.wav"), "set five sound");
  EXPECT_FALSE(FileExists(PacksFolder())) << "no per-user folder for a run with no window";
}

// Explorer's "Send to -> Compressed folder" of a teacher's folder: the set
// file one folder deep names her files where they were; code page 932 names
// without the UTF-8 flag.
TEST_F(PackTest, AnExplorerZipOfASetFolderOpensTheSameWay) {
  StartDir = otherDrill_;
  SetFileName = test::TestMedia("packs\\explorer.zip");
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(SetAt(1)[Field::SetName].View(), "3-2");
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    const FieldFile found = LocateFieldFile(SetAt(1)[kMedia[row]].View());
    EXPECT_EQ(found.place, FieldPlace::BesideSetFile);
    EXPECT_EQ(ReadBytes(found.path),
              ReadBytes(test::TestMedia("packs\\explorer-row" + std::to_string(row) + ".bin")));
  }
  EXPECT_TRUE(ApplyCurrentSet());
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(ReadBytes(otherDrill_ + kApplied[row]),
              ReadBytes(test::TestMedia("packs\\explorer-row" + std::to_string(row) + ".bin")));
  }
}

// Refused whole: nothing stays written, the table is as it was, and the name
// box will say "no file".
TEST_F(PackTest, ZipsThatAreNotPacksOrAreDamagedAreRefusedWithNothingWritten) {
  const std::pair<const char*, LoadOutcome> cases[] = {
      {"no-set-file.zip", LoadOutcome::NoSetFileInPack},
      {"two-set-files.zip", LoadOutcome::SeveralSetFilesInPack},
      {"not-a-zip.zip", LoadOutcome::DamagedPack},
      {"hostile-bomb.zip", LoadOutcome::DamagedPack},
      {"hostile-crc.zip", LoadOutcome::DamagedPack},
      {"hostile-setcrc.zip", LoadOutcome::DamagedPack},
  };
  SetAt(4)[Field::SetName].Assign("kept");
  const SetTableArray before = SetTable;
  for (const auto& [zip, outcome] : cases) {
    SCOPED_TRACE(zip);
    SetFileName = test::TestMedia(std::string("packs\\") + zip);
    EXPECT_EQ(LoadSetOrPack(), outcome);
    EXPECT_EQ(SetFileName, kNoFile);
    EXPECT_EQ(SetTable, before);
    EXPECT_TRUE(SetFileFolder.empty());
    EXPECT_EQ(AllFiles(appData_), std::vector<std::string>{});

    std::optional<TemporaryFolder> files;
    SetFileName = test::TestMedia(std::string("packs\\") + zip);
    EXPECT_EQ(LoadSetOrPackForSet(1, std::chrono::seconds(10), files), outcome);
    EXPECT_EQ(SetTable, before);
  }
}

// Each names an entry whose name must never become a path; the set file
// itself is sound, so the pack opens and those rows find nothing.
TEST_F(PackTest, HostileNamesWriteNothingAnywhere) {
  const char* const cases[] = {"dotdot", "backdotdot", "deepdotdot", "absolute",
                               "drive",  "server",     "device",     "stream"};
  StartDir = otherDrill_;
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    SetFileName = test::TestMedia(std::string("packs\\hostile-") + name + ".zip");
    ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
    EXPECT_EQ(SetAt(1)[Field::SetName].View(), "hostile");
    EXPECT_EQ(AllFiles(SetFileFolder), std::vector<std::string>{});
    for (Field field : kMedia) {
      EXPECT_EQ(LocateFieldFile(SetAt(1)[field].View()).place, FieldPlace::Missing);
    }
    EXPECT_FALSE(ApplyCurrentSet());
  }
  for (const std::string& file : AllFiles(folder_.Path())) {
    EXPECT_TRUE(file.rfind(teacherDrill_, 0) == 0 || file.rfind(otherDrill_, 0) == 0)
        << "only the drills' own files are there: " << file;
  }
  EXPECT_EQ(AllFiles(appData_), std::vector<std::string>{});
  EXPECT_FALSE(FileExists("C:\\evil.bmp"));
}

TEST_F(PackTest, SavingWhereNoPackCanBeMadeSaysSoAndKeepsTheOldOne) {
  SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "one"));
  const std::string pack = folder_.Dir() + "kept.zip";
  WriteBytes(pack, "old pack");
  SetFileAttributesA(pack.c_str(), FILE_ATTRIBUTE_READONLY);
  SavePack(pack);
  EXPECT_EQ(SetFileName, kSaveFailed);
  SetFileAttributesA(pack.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(pack), "old pack");
  SavePack(folder_.Dir() + "no such folder\\new.zip");
  EXPECT_EQ(SetFileName, kSaveFailed);
}

class PackHardNameTest : public PackTest, public ::testing::WithParamInterface<test::HardName> {};

// Hard names for the pack, its folder, the teacher's files and the drill.
TEST_P(PackHardNameTest, APackOfHardNamesTravels) {
  const std::string name = GetParam().bytes;
  const std::string files[5] = {Media(name + "\\" + name + ".bmp", "row 0"),
                                Media(name + ".wav", "row 1"), Media(name + "2.bmp", "row 2"),
                                Media(name + "\\" + name + ".wav", "row 3"),
                                Media(name + "3.bmp", "row 4")};
  for (int row = 0; row < 5; ++row) SetAt(1)[kMedia[row]].Assign(files[row]);
  const std::string packFolder = folder_.Dir() + name + "\\";
  ASSERT_TRUE(CreateDirectoryA(packFolder.c_str(), nullptr));
  const std::string pack = packFolder + name + ".zip";
  EXPECT_EQ(SavePack(pack), std::vector<FieldRow>{});
  EXPECT_EQ(PackEntries(pack).count(name + ".nam"), 1u);
  MoveToTheOtherPc();
  SetFileName = pack;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_TRUE(ApplyCurrentSet());
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(ReadBytes(otherDrill_ + kApplied[row]), "row " + std::to_string(row));
  }
}

INSTANTIATE_TEST_SUITE_P(Names, PackHardNameTest, ::testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);

}  // namespace
}  // namespace efx
