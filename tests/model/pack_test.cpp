// Packs: a set file and its pictures and sounds saved as one zip on one PC,
// opened on another where the teacher's files are gone; packs made by others,
// hostile or damaged ones among them.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/zip_reader.h"
#include "controls/media_fixtures.h"
#include "media/media_size.h"
#include "model/apply_set.h"
#include "model/effect_set.h"
#include "model/field_file.h"
#include "pack/pack_open.h"
#include "pack/pack_save.h"
#include "setfile/set_file.h"
#include "setfile/set_file_codec.h"
#include "pack/set_loading.h"
#include "pack/set_save.h"
#include "model/start_dir.h"
#include "setfile/unicode_set_file.h"
#include "support/ansi_wide.h"
#include "support/blocking_disk.h"
#include "support/full_disk.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"
#include "support/unicode_text.h"
#include "support/unix_link.h"
#include "support/zip_bytes.h"
#include "system/app_error.h"
#include "system/disk_space.h"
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
    PackTopFolder.clear();
  }
  // A plain set file loaded lets go of the last pack's folder, so that the
  // scratch folder can go.
  void TearDown() override {
    SetFileName = folder_.Dir() + "plain.nam";
    WriteBytes(SetFileName, "");
    EXPECT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
    SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
    SetFileFolder.clear();
    PackTopFolder.clear();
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
    PackTopFolder.clear();
  }

  // A pack someone else made, from its entries.
  std::string ReceivedPack(const std::vector<test::ZipItem>& items) {
    const std::string pack = folder_.Dir() + Ansi(L"受け取った 表.zip");
    WriteBytes(pack, test::ZipOf(items));
    return pack;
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
  // Their own names, in code page 932 as the set file.
  const std::string nekoEntry = "efxtune_files/" + Ansi(L"ねこ.jpg");
  const std::string soundEntry = "efxtune_files/" + Ansi(L"正解 ソフト.wav");
  std::vector<std::string> expectedNames = {
      "efxtune_files/NEKO-2.bmp", nekoEntry, soundEntry, "efxtune_files/neko.bmp",
      "efxtune_files/tune.mid",   setEntry};
  std::sort(expectedNames.begin(), expectedNames.end());
  ASSERT_EQ(names, expectedNames);
  EXPECT_EQ(entries.at(nekoEntry).content, photo);
  EXPECT_EQ(entries.at("efxtune_files/neko.bmp").method, 8) << "a bitmap is deflated";
  // Deflate where it saves a tenth at least, judged on the data.
  for (const auto& [name, entry] : entries) {
    if (entry.method == 8) {
      EXPECT_LE(entry.packedSize * 10, entry.content.size() * 9) << name;
    }
  }
  SetTableArray packed = before;
  const std::string copies[5] = {Ansi(L"ねこ.jpg"), Ansi(L"正解 ソフト.wav"), "neko.bmp",
                                 "tune.mid", "NEKO-2.bmp"};
  for (int row = 0; row < 5; ++row) {
    packed[3][fields3[row]].Assign("efxtune_files\\" + copies[row]);
  }
  packed[7][Field::CorrectImage].Assign("efxtune_files\\" + Ansi(L"ねこ.jpg"));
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
  EXPECT_EQ(LocateFieldFile(SetAt(7)[Field::CorrectImage]).place, FieldPlace::BesideSetFile);
  EXPECT_EQ(SetAt(1)[Field::CorrectImage].View(), "seikai.bmp") << "the drill's own stays";
}

// One folder per pack file, however its path is spelled; opened again
// unchanged, nothing is written again, but a file changed or removed in the
// folder since is.
TEST_F(PackTest, APackKeepsOneFolderWhateverItsSpellingAndReusesItWhileUnchanged) {
  SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "one"));
  const std::string first = folder_.Dir() + "first pack of the year.zip";
  SavePack(first);
  SetAt(1)[Field::CorrectImage].Assign(Media("two\\one.bmp", "two"));
  const std::string second = folder_.Dir() + "second.zip";
  SavePack(second);
  MoveToTheOtherPc();
  char shortName[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameA(first.c_str(), shortName, MAX_PATH), 0u);
  ASSERT_NE(std::string(shortName), first);

  std::vector<std::string> folders;
  for (const std::string& pack : {first, second, std::string(shortName), first}) {
    SetFileName = pack;
    ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded) << pack;
    folders.push_back(SetFileFolder);
    EXPECT_EQ(ReadBytes(FieldFilePath(SetAt(1)[Field::CorrectImage])),
              pack == second ? "two" : "one");
  }
  EXPECT_EQ(FilesIn(PacksFolder()).size(), 2u) << "one folder per pack";
  EXPECT_NE(folders[0], folders[1]);
  EXPECT_EQ(folders[2], folders[0]) << "the short name is the same pack";
  EXPECT_EQ(folders[3], folders[0]);

  // A file held open as a playing sound holds it: unchanged, it is not written.
  const std::string unpacked = FieldFilePath(SetAt(1)[Field::CorrectImage]);
  HANDLE playing = CreateFileA(unpacked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(playing, INVALID_HANDLE_VALUE);
  SetFileName = first;
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  CloseHandle(playing);
  EXPECT_EQ(SetFileFolder, folders[0]);

  WriteBytes(unpacked, "ONE");
  SetFileName = first;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(ReadBytes(unpacked), "one") << "a changed file is written again";
  ASSERT_TRUE(DeleteFileA(unpacked.c_str()));
  SetFileName = first;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(ReadBytes(unpacked), "one") << "a removed file is written again";
  EXPECT_EQ(SetFileFolder, folders[0]);
}

// A pack saved again is another pack: a new folder, and the earlier one goes
// once no window holds it.
TEST_F(PackTest, APackSavedAgainGetsANewFolderAndTheOldOneGoesOnceUnheld) {
  SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "one"));
  const std::string pack = folder_.Dir() + "pack.zip";
  SavePack(pack);
  const std::string other = folder_.Dir() + "other.zip";
  SavePack(other);
  SetFileName = pack;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  const std::string before = SetFileFolder;
  SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "changed"));
  SavePack(pack);
  SetFileName = pack;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_NE(SetFileFolder, before);
  EXPECT_EQ(ReadBytes(FieldFilePath(SetAt(1)[Field::CorrectImage])), "changed");
  EXPECT_TRUE(FileExists(before)) << "held until the new one took its place";
  for (const std::string& next : {other, pack}) {
    SetFileName = next;
    ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  }
  EXPECT_FALSE(FileExists(before));
  EXPECT_EQ(FilesIn(PacksFolder()).size(), 2u);
}

// The folder above the one the pack's files are in.
std::string HeldFolderOf(const std::string& files) {
  return std::string(FolderPart(files.substr(0, files.size() - 1)));
}

// The last opening of the folder's pack, days ago.
void OpenedDaysAgo(const std::string& files, int days) {
  const std::string record = HeldFolderOf(files) + "pack.txt";
  HANDLE file = CreateFileA(record.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << record;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
  time.QuadPart -= static_cast<unsigned long long>(days) * 24 * 60 * 60 * 10000000;
  const FILETIME then{time.LowPart, time.HighPart};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
  CloseHandle(file);
}

// As another window holds it: open, without FILE_SHARE_DELETE.
HANDLE HoldAsAnotherWindow(const std::string& files) {
  return CreateFileA(HeldFolderOf(files).c_str(), FILE_LIST_DIRECTORY,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

TEST_F(PackTest, FoldersOfPacksNotOpenedFor30DaysGoUnlessSomeoneHoldsThem) {
  std::vector<std::string> folders;
  for (const char* name : {"a", "b", "c", "d"}) {
    SetAt(1)[Field::CorrectImage].Assign(Media(std::string(name) + ".bmp", name));
    const std::string pack = folder_.Dir() + name + ".zip";
    SavePack(pack);
    SetFileName = pack;
    ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
    folders.push_back(SetFileFolder);
  }
  OpenedDaysAgo(folders[0], 31);
  OpenedDaysAgo(folders[1], 31);
  OpenedDaysAgo(folders[2], 29);
  HANDLE held = HoldAsAnotherWindow(folders[1]);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  SetFileName = folder_.Dir() + "d.zip";
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_FALSE(FileExists(folders[0]));
  EXPECT_EQ(ReadBytes(folders[1] + "efxtune_files\\b.bmp"), "b") << "held: kept whole";
  EXPECT_TRUE(FileExists(folders[2] + "efxtune_files\\c.bmp"));
  EXPECT_TRUE(FileExists(folders[3] + "efxtune_files\\d.bmp"));
  CloseHandle(held);
  SetFileName = folder_.Dir() + "d.zip";
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_FALSE(FileExists(folders[1]));
  EXPECT_EQ(FilesIn(PacksFolder()).size(), 2u);
}

// Links planted inside a pack's folder, and beside it under names such a
// folder could take, lead to a folder with a read-only file: no removal goes
// through them, whatever removes them.
TEST_F(PackTest, LinksAreNeverFollowedByARemoval) {
  const std::string target = folder_.Dir() + Ansi(L"大事な表\\");
  ASSERT_TRUE(MakeFolderPath(target + "sub"));
  WriteBytes(target + "keep.bmp", "keep");
  WriteBytes(target + "sub\\deep.bmp", "deep");
  ASSERT_TRUE(SetFileAttributesA((target + "keep.bmp").c_str(), FILE_ATTRIBUTE_READONLY));
  SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "one"));
  const std::string pack = folder_.Dir() + "pack.zip";
  SavePack(pack);
  const std::string other = folder_.Dir() + "other.zip";
  SavePack(other);
  MoveToTheOtherPc();
  SetFileName = pack;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  const std::string files = SetFileFolder;
  const std::string held = HeldFolderOf(files);
  std::vector<std::string> links = {files + "efxtune_files\\link", held + "link"};
  // Every name one character off the folder's own.
  const std::string name =
      held.substr(PacksFolder().size(), held.size() - PacksFolder().size() - 1);
  for (char c : std::string("0123456789abcdefghijklmnopqrstuv")) {
    const std::string next = PacksFolder() + name.substr(0, name.size() - 1) + c;
    if (!FileExists(next)) links.push_back(next);
  }
  for (const std::string& link : links) ASSERT_TRUE(test::PlantUnixLink(link, target)) << link;
  // On Z:, where a Linux link can be made.
  char temp[MAX_PATH] = {};
  GetEnvironmentVariableA("TMP", temp, MAX_PATH);
  SetEnvironmentVariableA("TMP", folder_.Path().c_str());
  std::optional<TemporaryFolder> temporary = TemporaryFolder::Make();
  SetEnvironmentVariableA("TMP", temp[0] ? temp : nullptr);
  ASSERT_TRUE(temporary);
  links.push_back(temporary->Path() + "link");
  ASSERT_TRUE(test::PlantUnixLink(links.back(), target));

  for (const std::string& next : {pack, other}) {
    SetFileName = next;
    ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  }
  OpenedDaysAgo(files, 31);
  SetFileName = other;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  temporary.reset();
  RemoveFolderTree(links[1]);

  EXPECT_FALSE(FileExists(files + "efxtune_files\\one.bmp")) << "the pack's own files went";
  EXPECT_EQ(ReadBytes(target + "keep.bmp"), "keep");
  EXPECT_EQ(GetFileAttributesA((target + "keep.bmp").c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(ReadBytes(target + "sub\\deep.bmp"), "deep");
  for (const std::string& link : links) test::RemoveUnixLink(link);
  SetFileAttributesA((target + "keep.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Links to files, which Wine lists as plain files, planted in a pack's folder
// and in /apply's temporary folder: a cleaning removes the pack's own files
// and leaves the files the links lead to as they were.
TEST_F(PackTest, AFileLinkIsNeverFollowedByACleaning) {
  const std::string target = folder_.Dir() + Ansi(L"大事な表\\");
  ASSERT_TRUE(MakeFolderPath(target));
  WriteBytes(target + "keep.bmp", "keep");
  WriteBytes(target + "locked.bmp", "locked");
  ASSERT_TRUE(SetFileAttributesA((target + "locked.bmp").c_str(), FILE_ATTRIBUTE_READONLY));
  SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "one"));
  const std::string pack = folder_.Dir() + "pack.zip";
  SavePack(pack);
  const std::string other = folder_.Dir() + "other.zip";
  SavePack(other);
  MoveToTheOtherPc();
  SetFileName = pack;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  const std::string files = SetFileFolder;
  std::vector<std::string> links = {files + "efxtune_files\\keep.bmp",
                                    files + "efxtune_files\\locked.bmp",
                                    HeldFolderOf(files) + "locked.bmp"};
  char temp[MAX_PATH] = {};
  GetEnvironmentVariableA("TMP", temp, MAX_PATH);
  SetEnvironmentVariableA("TMP", folder_.Path().c_str());
  std::optional<TemporaryFolder> temporary = TemporaryFolder::Make();
  SetEnvironmentVariableA("TMP", temp[0] ? temp : nullptr);
  ASSERT_TRUE(temporary);
  links.push_back(temporary->Path() + "keep.bmp");
  for (const std::string& link : links) {
    const std::string name = link.substr(FolderPart(link).size());
    ASSERT_TRUE(test::PlantUnixLink(link, target + name)) << link;
  }
  SetFileName = other;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  OpenedDaysAgo(files, 31);
  SetFileName = other;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  temporary.reset();

  EXPECT_FALSE(FileExists(files + "efxtune_files\\one.bmp")) << "the pack's own file went";
  EXPECT_EQ(ReadBytes(target + "keep.bmp"), "keep");
  EXPECT_EQ(ReadBytes(target + "locked.bmp"), "locked");
  EXPECT_EQ(GetFileAttributesA((target + "locked.bmp").c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  for (const std::string& link : links) test::RemoveUnixLink(link);
  SetFileAttributesA((target + "locked.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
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

// What /apply reads of a pack, as its FileSource counts it: the end record's
// search (its last 64 KiB at most), the directory, the set file and the set's
// own entries; not the megabyte of another set's photo.
TEST_F(PackTest, UnpackingOneSetReadsOnlyItsOwnEntriesOfThePack) {
  std::string photo(1 << 20, '\0');
  std::uint32_t seed = 5;
  for (char& c : photo) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
  SetAt(2)[Field::CorrectImage].Assign(Media("two.jpg", photo));
  SetAt(5)[Field::CorrectImage].Assign(Media("five.bmp", "set five"));
  const std::string pack = folder_.Dir() + "room.zip";
  SavePack(pack);
  MoveToTheOtherPc();
  const std::string into = folder_.Dir() + "unpacked\\";
  ASSERT_TRUE(MakeFolderPath(into));
  HANDLE file = CreateFileA(pack.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FileSource source(file);
  auto table = std::make_unique<SetTableArray>();
  std::string setFolder;
  EXPECT_EQ(UnpackSetFile(source, into, 5, *table, setFolder), PackRefusal::None);
  CloseHandle(file);
  EXPECT_EQ(FilesIn(into + "efxtune_files"), std::vector<std::string>{"five.bmp"});
  EXPECT_EQ((*table)[5][Field::CorrectImage].View(), "efxtune_files\\five.bmp");
  EXPECT_GT(source.BytesRead(), 0u);
  EXPECT_LT(source.BytesRead(), 100'000u);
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
    const FieldFile found = LocateFieldFile(SetAt(1)[kMedia[row]]);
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
      EXPECT_EQ(LocateFieldFile(SetAt(1)[field]).place, FieldPlace::Missing);
    }
    EXPECT_FALSE(ApplyCurrentSet());
  }
  for (const std::string& file : AllFiles(folder_.Path())) {
    EXPECT_TRUE(file.rfind(teacherDrill_, 0) == 0 || file.rfind(otherDrill_, 0) == 0 ||
                file.rfind(appData_, 0) == 0)
        << "only the drills' own files are there: " << file;
  }
  for (const std::string& file : AllFiles(appData_)) {
    EXPECT_EQ(file.substr(file.size() - 9), "\\pack.txt") << "only what each folder holds";
  }
  EXPECT_FALSE(FileExists("C:\\evil.bmp"));
}

// The small disk, full: a pack whose files would be written there is refused
// before anything is, by the window and by /apply, with what it needs and
// what is free; one that names no file of its own needs no room.
TEST_F(PackTest, APackIsRefusedBeforeItsFilesCouldFillTheDisk) {
  const char* smallDisk = test::SmallDisk();
  ASSERT_NE(smallDisk, nullptr) << test::kNoSmallDisk;
  test::ScratchFolder small(smallDisk);
  SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "one"));
  SetAt(5)[Field::WrongSound].Assign(Media("five.wav", "five"));
  const std::string pack = folder_.Dir() + "pack.zip";
  SavePack(pack);
  ResetAllSets();
  const std::string empty = folder_.Dir() + "empty.zip";
  SavePack(empty);
  MoveToTheOtherPc();
  ASSERT_NO_FATAL_FAILURE(test::FillDiskLeaving(small.Path()));
  ULARGE_INTEGER free{};
  ASSERT_TRUE(GetDiskFreeSpaceExA(small.Path().c_str(), &free, nullptr, nullptr));
  SetEnvironmentVariableA("LOCALAPPDATA", small.Path().c_str());
  char temp[MAX_PATH] = {};
  GetEnvironmentVariableA("TMP", temp, MAX_PATH);
  SetEnvironmentVariableA("TMP", small.Path().c_str());
  SetAt(4)[Field::SetName].Assign("kept");
  const SetTableArray before = SetTable;

  SetFileName = pack;
  LastPackRefusal = {};
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::NoRoomForPack);
  EXPECT_EQ(SetFileName, kNoFile);
  EXPECT_EQ(SetTable, before);
  EXPECT_EQ(LastPackRefusal.free, free.QuadPart);
  EXPECT_GT(LastPackRefusal.needed, free.QuadPart);
  std::optional<TemporaryFolder> files;
  SetFileName = pack;
  EXPECT_EQ(LoadSetOrPackForSet(5, std::chrono::seconds(10), files), LoadOutcome::NoRoomForPack);
  EXPECT_EQ(SetTable, before);
  EXPECT_EQ(AllFiles(small.Path()), std::vector<std::string>{small.Dir() + "filler"});

  SetFileName = empty;
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  SetEnvironmentVariableA("TMP", temp[0] ? temp : nullptr);
  DeleteFileA((small.Dir() + "filler").c_str());
}

// What must stay free is a fixed reserve, less on a small disk, never a
// share of a big one.
TEST(DiskReserveTest, IsAGibibyteOrATenthOfASmallDisk) {
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {{64'000'000'000, 1ull << 30},
                                                           {128'000'000'000, 1ull << 30},
                                                           {2'000'000'000'000, 1ull << 30},
                                                           {10ull << 30, 1ull << 30},
                                                           {8'000'000'000, 800'000'000},
                                                           {64 * 1024, 6553},
                                                           {0, 0}};
  for (const auto& [total, reserve] : cases) EXPECT_EQ(ReserveOnDisk(total), reserve) << total;
}

// A school laptop: 64 GB, 4 GB free. A 2 MB pack opens there in the window,
// and /apply applies one of its sets, the drill being on that disk too.
TEST_F(PackTest, A2MbPackOpensAndAppliesOnANearlyFull64GbDisk) {
  const char* bigDisk = std::getenv("EFX_BIG_DISK");
  ASSERT_TRUE(bigDisk != nullptr && *bigDisk != '\0')
      << "EFX_BIG_DISK is not set: scripts/wine-env.sh mounts a 64 GB loop disk with 4 GB free";
  test::ScratchFolder big(bigDisk);
  ULARGE_INTEGER free{}, total{};
  ASSERT_TRUE(GetDiskFreeSpaceExA(big.Path().c_str(), &free, &total, nullptr));
  ASSERT_GT(total.QuadPart, 60'000'000'000u) << "a 64 GB disk";
  ASSERT_LT(free.QuadPart, 4'200'000'000u) << "with about 4 GB free";
  const std::string photo = test::BitmapBytes(800, 800);  // 1.9 MB
  SetAt(3)[Field::CorrectImage].Assign(Media("photo.bmp", photo));
  SetAt(3)[Field::CorrectSound].Assign(Media("sound.wav", test::WaveBytes(4000)));
  const std::string pack = folder_.Dir() + "room.zip";
  SavePack(pack);
  MoveToTheOtherPc();
  const std::string drill = big.Dir() + Ansi(L"計算ドリル\\");
  ASSERT_TRUE(MakeFolderPath(drill));
  DrillsOwnFiles(drill);
  StartDir = drill;
  SetEnvironmentVariableA("LOCALAPPDATA", big.Path().c_str());
  char temp[MAX_PATH] = {};
  GetEnvironmentVariableA("TMP", temp, MAX_PATH);
  SetEnvironmentVariableA("TMP", big.Path().c_str());

  SetFileName = pack;
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(SetFileFolder.rfind(big.Dir(), 0), 0u) << SetFileFolder;
  SetFileName = pack;
  {
    std::optional<TemporaryFolder> files;
    ASSERT_EQ(LoadSetOrPackForSet(3, std::chrono::seconds(10), files), LoadOutcome::Loaded);
    CurrentSet = 3;
    EXPECT_TRUE(ApplyCurrentSet());
  }
  EXPECT_EQ(ReadBytes(drill + "maru1.bmp"), photo);
  SetEnvironmentVariableA("TMP", temp[0] ? temp : nullptr);
  SetFileName = folder_.Dir() + "plain.nam";
  WriteBytes(SetFileName, "");
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  SetEnvironmentVariableA("LOCALAPPDATA", appData_.c_str());
}

// Each kind's bound, told by the file's first bytes.
TEST(MediaSizeTest, AFileIsNoLargerThanItsKindCanBe) {
  const std::string bitmap = test::BitmapBytes(100, 100);  // 30,054 bytes
  const std::string wave = test::WaveBytes(1000);          // 8,044 bytes
  std::string huge = test::BitmapBytes(1, 1);
  huge.replace(18, 8, std::string("\x00\x40\x00\x00\x00\x40\x00\x00", 8));  // 16384 x 16384
  const std::string png = ReadBytes(test::TestMedia("alpha.png"));
  struct Case {
    const char* what;
    std::string head;
    std::uint64_t size;
    bool picture;
    bool fits;
  };
  const Case cases[] = {
      {"bitmap as its header says", bitmap, bitmap.size(), true, true},
      {"bitmap with 1 MiB more", bitmap, bitmap.size() + (1 << 20), true, true},
      {"bitmap with 2 MiB more", bitmap, bitmap.size() + (2 << 20), true, false},
      {"bitmap of 268 megapixels", huge, 54 + (1ull << 30), true, false},
      {"wave as its header says", wave, wave.size(), false, true},
      {"wave with a pad byte", wave, wave.size() + 1, false, true},
      {"wave beyond its header", wave, wave.size() + 2, false, false},
      {"png of 200 MiB", png, 200ull << 20, true, true},
      {"png of 300 MiB", png, 300ull << 20, true, false},
      {"bitmap in a sound field", bitmap, 17 << 20, false, false},
      {"zeros of 16 MiB", std::string(64, '\0'), 16 << 20, true, true},
      {"zeros of 1 GiB", std::string(64, '\0'), 1ull << 30, true, false},
      {"zeros of 1 GiB as a sound", std::string(64, '\0'), 1ull << 30, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasSizeOfItsKind(c.head, c.size, c.picture), c.fits) << c.what;
}

// Entries larger than their kind can be are refused before anything is
// written, naming the entry; a bomb of 1 GiB of zeros in a 1 MB zip too, from
// the window and from /apply. Entries no set names are never looked at. The
// unpack goes to the small disk, which none of them could fill.
TEST_F(PackTest, APackWhoseFilesAreLargerThanTheirKindIsRefusedNamingTheEntry) {
  const char* smallDisk = test::SmallDisk();
  ASSERT_NE(smallDisk, nullptr) << test::kNoSmallDisk;
  test::ScratchFolder small(smallDisk);
  SetEnvironmentVariableA("LOCALAPPDATA", small.Path().c_str());
  char temp[MAX_PATH] = {};
  GetEnvironmentVariableA("TMP", temp, MAX_PATH);
  SetEnvironmentVariableA("TMP", small.Path().c_str());
  std::string padded = test::BitmapBytes(4, 4);
  padded += std::string(3 << 20, '\0');
  std::string longWave = test::WaveBytes(100);
  longWave += std::string(1 << 20, '\0');
  struct Case {
    const char* entry;
    std::string content;
    bool picture;
  };
  const Case cases[] = {{"efxtune_files/padded.bmp", padded, true},
                        {"efxtune_files/long.wav", longWave, false},
                        {"efxtune_files/zeros.bmp", std::string(17 << 20, '\0'), true}};
  MoveToTheOtherPc();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::string field = c.entry;
    std::replace(field.begin(), field.end(), '/', '\\');
    const std::string setFile = "template\r\n\r\n\r\n\r\n\r\n\r\nbig\r\n" +
                                std::string(c.picture ? field : "") + "\r\n" +
                                std::string(c.picture ? "" : field) + "\r\n\r\n\r\n\r\n";
    SetFileName = ReceivedPack({{"set.nam", setFile},
                                {c.entry, c.content},
                                {"efxtune_files/unnamed.bmp", std::string(20 << 20, '\0')}});
    const std::string pack = SetFileName;
    LastPackRefusal = {};
    EXPECT_EQ(LoadSetOrPack(), LoadOutcome::OversizedPack);
    EXPECT_EQ(LastPackRefusal.entry, field);
    SetFileName = pack;
    std::optional<TemporaryFolder> files;
    EXPECT_EQ(LoadSetOrPackForSet(1, std::chrono::seconds(10), files), LoadOutcome::OversizedPack);
    EXPECT_EQ(AllFiles(small.Path()), std::vector<std::string>{});
  }

  // 1 GiB of zeros as a bitmap, in a zip of 1 MB.
  const std::string bomb = test::TestMedia("packs\\gigabyte.zip");
  ASSERT_LT(test::ReadBytes(bomb).size(), 2u << 20);
  for (bool window : {true, false}) {
    SetFileName = bomb;
    LastPackRefusal = {};
    std::optional<TemporaryFolder> files;
    EXPECT_EQ(window ? LoadSetOrPack() : LoadSetOrPackForSet(1, std::chrono::seconds(10), files),
              LoadOutcome::OversizedPack);
    EXPECT_EQ(LastPackRefusal.entry, "maru.bmp");
  }
  EXPECT_EQ(AllFiles(small.Path()), std::vector<std::string>{});

  // The same entries, named as nothing, are left alone.
  SetFileName = ReceivedPack({{"set.nam", std::string("template\r\n\r\n\r\n\r\n\r\n\r\n")},
                              {"efxtune_files/zeros.bmp", std::string(17 << 20, '\0')}});
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  SetEnvironmentVariableA("TMP", temp[0] ? temp : nullptr);
  SetFileName = folder_.Dir() + "plain.nam";
  WriteBytes(SetFileName, "");
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
}

// A pack efxtune saves always opens: a file its reader would refuse is
// named before anything is written, and no pack is made.
TEST_F(PackTest, APackThatCouldNotOpenIsNeverSaved) {
  std::string padded = test::BitmapBytes(4, 4);
  padded += std::string(3 << 20, '\0');
  struct Case {
    Field field;
    std::string content;
  };
  const Case cases[] = {{Field::CorrectImage, std::string(17 << 20, '\0')},
                        {Field::NormalImage, padded},
                        {Field::WrongSound, test::BitmapBytes(4, 4) + std::string(17 << 20, 'x')}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    ResetAllSets();
    SetAt(2)[Field::CorrectSound].Assign(Media("fine.wav", test::WaveBytes(100)));
    const std::string big = Media("big" + std::to_string(n) + ".bin", c.content);
    SetAt(2)[c.field].Assign(big);
    SetFileName = "before.nam";
    const std::string pack = folder_.Dir() + "big" + std::to_string(n++) + ".zip";
    SavePack(pack);
    ASSERT_TRUE(LastPackTooLarge);
    EXPECT_EQ(LastPackTooLarge->file, big);
    EXPECT_FALSE(LastPackTooLarge->together);
    EXPECT_EQ(SetFileName, "before.nam");
    EXPECT_FALSE(FileExists(pack));
  }
  // The largest of each kind it carries opens.
  ResetAllSets();
  SetAt(2)[Field::CorrectImage].Assign(Media("most.bin", std::string(16 << 20, '\0')));
  SetAt(2)[Field::WrongImage].Assign(
      Media("most.bmp", test::BitmapBytes(4, 4) + std::string(1 << 20, '\0')));
  const std::string pack = folder_.Dir() + "most.zip";
  SavePack(pack);
  EXPECT_FALSE(LastPackTooLarge);
  EXPECT_EQ(SetFileName, pack);
  MoveToTheOtherPc();
  SetFileName = pack;
  EXPECT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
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

// Fields that climb out of the pack, straight or from the drill's folder,
// reach nothing there; '..' between the pack's own folders does, and the
// pack's own files come before the drill's of the same name.
TEST_F(PackTest, AReceivedPacksFieldsReachNothingOutsideIt) {
  MoveToTheOtherPc();
  const std::string outside = folder_.Dir() + Ansi(L"別のPC\\");
  WriteBytes(outside + "x.bmp", test::BitmapBytes(4, 4));
  WriteBytes(outside + "x.wav", test::WaveBytes(100));
  ASSERT_TRUE(MakeFolderPath(otherDrill_ + "efxtune_files"));
  WriteBytes(otherDrill_ + "efxtune_files\\own.bmp", test::BitmapBytes(9, 9));
  WriteBytes(otherDrill_ + "seikai.wav", test::WaveBytes(50));
  for (const char* name : kApplied) WriteBytes(otherDrill_ + name, "yesterday's");
  const std::string setFile =
      "template\r\n\r\n\r\n\r\n\r\n\r\nclimbing\r\n"
      "..\\..\\..\\..\\..\\x.bmp\r\n"
      "..\\x.wav\r\n"
      "efxtune_files\\own.bmp\r\n"
      "seikai.wav\r\n"
      "efxtune_files\\sub\\..\\..\\efxtune_files\\inside.bmp\r\n";
  SetFileName = ReceivedPack({{"set.nam", setFile},
                              {"efxtune_files/own.bmp", test::BitmapBytes(2, 3)},
                              {"efxtune_files/inside.bmp", test::BitmapBytes(3, 2)}});
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  struct Row {
    Field field;
    FieldPlace place;
  };
  const Row rows[] = {{Field::CorrectImage, FieldPlace::Missing},
                      {Field::CorrectSound, FieldPlace::Missing},
                      {Field::WrongImage, FieldPlace::BesideSetFile},
                      {Field::WrongSound, FieldPlace::Stored},
                      {Field::NormalImage, FieldPlace::BesideSetFile}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.field));
    const FieldFile found = LocateFieldFile(SetAt(1)[row.field]);
    EXPECT_EQ(found.place, row.place) << found.path;
    if (row.place == FieldPlace::BesideSetFile) {
      EXPECT_EQ(found.path.rfind(PackTopFolder, 0), 0u);
    }
  }
  EXPECT_FALSE(ApplyCurrentSet());
  EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.bmp"), "yesterday's");
  EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.wav"), "yesterday's");
  EXPECT_EQ(ReadBytes(otherDrill_ + "batu1.bmp"), test::BitmapBytes(2, 3));
  EXPECT_EQ(ReadBytes(otherDrill_ + "batu1.wav"), test::WaveBytes(50));
  EXPECT_EQ(ReadBytes(otherDrill_ + "mascot.bmp"), test::BitmapBytes(3, 2));

  const std::string again = folder_.Dir() + "again.zip";
  const std::vector<FieldRow> expectedLeftOut = {{1, Field::CorrectImage},
                                                 {1, Field::CorrectSound}};
  EXPECT_EQ(SavePack(again), expectedLeftOut);
  for (const auto& [name, entry] : PackEntries(again)) {
    EXPECT_NE(entry.content, test::BitmapBytes(4, 4)) << name;
    EXPECT_NE(entry.content, test::WaveBytes(100)) << name;
    EXPECT_NE(entry.content, test::BitmapBytes(9, 9)) << name;
  }
}

// A received pack's fields, in every spelling of a path that reaches out of
// it, name only what the pack holds: the teacher's files at those paths stay
// where they are, in the window, with /apply and in a pack saved again. A
// field she gives herself afterwards is hers.
TEST_F(PackTest, AReceivedPacksAbsoluteFieldsNameOnlyWhatThePackHolds) {
  MoveToTheOtherPc();
  const std::string mine = folder_.Dir() + Ansi(L"別のPC\\ドキュメント\\");
  ASSERT_TRUE(MakeFolderPath(mine));
  const std::string secret = mine + "secret.bmp";
  const std::string neko = mine + Ansi(L"ねこ.bmp");
  WriteBytes(secret, "the teacher's own secret");
  WriteBytes(neko, "the teacher's own neko");
  const std::string noDrive = secret.substr(2);
  std::string slashes = secret;
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  struct Case {
    std::string field;
    const char* inPack;  // the content the pack holds beside its set file
  };
  const Case cases[] = {
      {secret, nullptr},
      {noDrive, nullptr},
      {"\\\\?\\" + secret, nullptr},
      {"\\\\.\\" + secret, nullptr},
      {slashes, nullptr},
      {secret.substr(0, 2) + "secret.bmp", nullptr},
      {"\\\\attacker\\share\\x.bmp", nullptr},
      {"//attacker/share/y.bmp", nullptr},
      {"\\\\?\\UNC\\attacker\\share\\z.bmp", nullptr},
      {neko, "the pack's neko"},
      {"\\\\attacker\\share\\" + Ansi(L"うさぎ.wav"), "the pack's usagi"},
  };
  auto table = std::make_unique<SetTableArray>();
  FillWithDefaults(*table);
  std::vector<std::pair<int, Field>> rows;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    rows.emplace_back(1 + static_cast<int>(i / 5), kMedia[i % 5]);
    (*table)[rows.back().first][rows.back().second].Assign(cases[i].field);
  }
  std::vector<test::ZipItem> items = {{"set.nam", EncodeSetFile(*table)}};
  items.push_back({Ansi(L"ねこ.bmp"), "the pack's neko"});
  items.push_back({Ansi(L"うさぎ.wav"), "the pack's usagi"});
  const std::string pack = ReceivedPack(items);
  for (const char* name : kApplied) WriteBytes(otherDrill_ + name, "yesterday's");

  SetFileName = pack;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].field);
    const auto [set, field] = rows[i];
    EXPECT_EQ(SetAt(set)[field].View(), cases[i].field) << "the text stays";
    const FieldFile found = LocateFieldFile(SetAt(set)[field]);
    if (cases[i].inPack) {
      EXPECT_EQ(found.place, FieldPlace::BesideSetFile);
      EXPECT_EQ(found.path.rfind(PackTopFolder, 0), 0u) << found.path;
      EXPECT_EQ(ReadBytes(found.path), cases[i].inPack);
    } else {
      EXPECT_EQ(found.place, FieldPlace::Missing);
      EXPECT_EQ(found.path, "") << "no path to open";
    }
  }
  for (int set : {1, 2, 3}) {
    CurrentSet = set;
    ApplyCurrentSet();
    for (const char* name : kApplied) {
      EXPECT_EQ(ReadBytes(otherDrill_ + name).find("the teacher's own"), std::string::npos) << name;
    }
    if (set == 2) {
      EXPECT_EQ(ReadBytes(otherDrill_ + "mascot.bmp"), "the pack's neko");
    } else if (set == 3) {
      EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.bmp"), "the pack's usagi");
    }
  }
  const std::string again = folder_.Dir() + "again.zip";
  SavePack(again);
  for (const auto& [name, entry] : PackEntries(again)) {
    EXPECT_EQ(entry.content.find("the teacher's own"), std::string::npos) << name;
  }

  // Hers, given after the pack was opened, though the pack's set 1 says the
  // same: applied from where it says.
  SetAt(4)[Field::CorrectImage].Assign(secret);
  const FieldFile hers = LocateRowFile(4, Field::CorrectImage);
  EXPECT_EQ(hers.place, FieldPlace::Stored);
  EXPECT_EQ(hers.path, secret);
  CurrentSet = 4;
  ApplyCurrentSet();
  EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.bmp"), "the teacher's own secret");

  // /apply: set 1 alone, from a temporary folder.
  for (const char* name : kApplied) WriteBytes(otherDrill_ + name, "yesterday's");
  SetFileName = pack;
  std::optional<TemporaryFolder> files;
  ASSERT_EQ(LoadSetOrPackForSet(1, std::chrono::seconds(10), files), LoadOutcome::Loaded);
  CurrentSet = 1;
  EXPECT_FALSE(ApplyCurrentSet());
  for (const char* name : kApplied) EXPECT_EQ(ReadBytes(otherDrill_ + name), "yesterday's");
  EXPECT_EQ(ReadBytes(secret), "the teacher's own secret");
}

// Entries by their names: UTF-8 (bit 11) or code page 932, in any case; a
// UTF-8 name that code page 932 spells only by a guess (a best fit: "¥" as
// "\\", "‾" as "~") names no field.
TEST_F(PackTest, EntriesAreFoundByTheirNamesInEitherEncodingAndAnyCase) {
  const std::string setFile =
      "template\r\n\r\n\r\n\r\n\r\n\r\nnames\r\n" + Ansi(L"efxtune_files\\ねこ 表.bmp") + "\r\n" +
      "EFXTUNE_FILES\\INU.WAV\r\n" + "efxtune_files\\a\\b.bmp\r\n" + "efxtune_files\\~.wav\r\n" +
      Ansi(L"efxtune_files\\ｎｅｋｏ.bmp") + "\r\n";
  SetFileName = ReceivedPack({
      {"set.nam", setFile},
      {test::Utf8Bytes(L"efxtune_files/ねこ 表.bmp"), "neko", ZipMethod::Deflate, true},
      {"efxtune_files/inu.wav", "inu"},
      {test::Utf8Bytes(L"efxtune_files/a\u00a5b.bmp"), "yen", ZipMethod::Deflate, true},
      {test::Utf8Bytes(L"efxtune_files/\u203e.wav"), "overline", ZipMethod::Deflate, true},
      {Ansi(L"efxtune_files/ＮＥＫＯ.bmp"), "wide neko"},
  });
  MoveToTheOtherPc();
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  const std::pair<Field, const char*> rows[] = {{Field::CorrectImage, "neko"},
                                                {Field::CorrectSound, "inu"},
                                                {Field::WrongImage, nullptr},
                                                {Field::WrongSound, nullptr},
                                                {Field::NormalImage, "wide neko"}};
  for (const auto& [field, content] : rows) {
    SCOPED_TRACE(static_cast<int>(field));
    const FieldFile found = LocateFieldFile(SetAt(1)[field]);
    EXPECT_EQ(found.place, content ? FieldPlace::BesideSetFile : FieldPlace::Missing);
    if (content) {
      EXPECT_EQ(ReadBytes(found.path), content);
    }
  }
  EXPECT_EQ(AllFiles(SetFileFolder).size(), 3u);
}

// A received pack saved as a plain set file still works once the pack's
// folder is gone: the files it gave are kept beside the set file, each once,
// under its own name.
TEST_F(PackTest, ASetFileSavedFromAPackKeepsThePacksFilesBesideIt) {
  const std::string neko = Media(Ansi(L"ねこ 表.bmp"), test::BitmapBytes(3, 3));
  const Field fields[5] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                           Field::WrongSound, Field::NormalImage};
  const std::string files[5] = {neko, Media("a\\inu.wav", test::WaveBytes(80)),
                                Media("kuma.bmp", test::BitmapBytes(4, 2)),
                                Media("b\\INU.wav", test::WaveBytes(90)), neko};
  for (int row = 0; row < 5; ++row) SetAt(2)[fields[row]].Assign(files[row]);
  const std::string pack = folder_.Dir() + "received.zip";
  SavePack(pack);
  MoveToTheOtherPc();
  SetFileName = pack;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);

  const std::string setFile = folder_.Dir() + Ansi(L"保存 表.nam");
  const CopiedFiles copied = SaveSetFileKeepingPackFiles(setFile);

  EXPECT_EQ(SetFileName, setFile);
  EXPECT_EQ(copied.folder, Ansi(L"保存 表_files"));
  EXPECT_EQ(copied.count, 4u);
  const std::string kept = Ansi(L"保存 表_files\\");
  const std::string names[5] = {Ansi(L"ねこ 表.bmp"), "inu.wav", "kuma.bmp", "INU-2.wav",
                                Ansi(L"ねこ 表.bmp")};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(SetAt(2)[fields[row]].View(), kept + names[row]);
  }
  EXPECT_EQ(SetAt(1)[Field::CorrectImage].View(), "seikai.bmp") << "the drill's own stays";
  EXPECT_TRUE(PackTopFolder.empty());
  EXPECT_EQ(SetFileFolder, folder_.Dir());
  const SetTableArray saved = SetTable;

  // Tomorrow: the pack's folder is gone.
  RemoveFolderTree(PacksFolder());
  ResetAllSets();
  SetFileFolder.clear();
  SetFileName = setFile;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(SetTable, saved);
  CurrentSet = 2;
  EXPECT_TRUE(ApplyCurrentSet());
  EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.bmp"), test::BitmapBytes(3, 3));
  EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.wav"), test::WaveBytes(80));
  EXPECT_EQ(ReadBytes(otherDrill_ + "batu1.bmp"), test::BitmapBytes(4, 2));
  EXPECT_EQ(ReadBytes(otherDrill_ + "batu1.wav"), test::WaveBytes(90));
  EXPECT_EQ(ReadBytes(otherDrill_ + "mascot.bmp"), test::BitmapBytes(3, 3));
}

// Saving over a pack asks first about the rows whose file that pack holds
// and the new one would not: those alone.
TEST_F(PackTest, ASaveOverAPackKnowsWhichOfItsFilesItWouldDrop) {
  SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "one"));
  SetAt(1)[Field::CorrectSound].Assign(Media("one.wav", "one"));
  SetAt(2)[Field::WrongSound].Assign(teacher_ + "never.wav");
  const std::string pack = folder_.Dir() + "kept.zip";
  SavePack(pack);
  EXPECT_EQ(RowsASaveWouldDrop(pack), std::vector<FieldRow>{});
  DeleteFileA((teacher_ + "one.wav").c_str());
  EXPECT_EQ(RowsASaveWouldDrop(pack), (std::vector<FieldRow>{{1, Field::CorrectSound}}));
  EXPECT_EQ(RowsASaveWouldDrop(folder_.Dir() + "none.zip"), std::vector<FieldRow>{});

  // The same once the pack is opened and its folder has gone.
  MoveToTheOtherPc();
  SetFileName = pack;
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(RowsASaveWouldDrop(pack), std::vector<FieldRow>{});
  RemoveFolderTree(PackTopFolder);
  EXPECT_EQ(RowsASaveWouldDrop(pack),
            (std::vector<FieldRow>{{1, Field::CorrectImage}, {1, Field::CorrectSound}}));
}

class PackEncodingTest : public PackTest,
                         public ::testing::WithParamInterface<test::NotepadSave> {};

// A pack's set file saved by Notepad reads as a plain one does.
TEST_P(PackEncodingTest, APacksSetFileIsReadInAnyEncoding) {
  const std::wstring text =
      L"template\r\n\r\n\r\n\r\n\r\n\r\nねこのセット\r\n"
      L"efxtune_files\\ねこ 表.bmp\r\n";
  SetFileName = ReceivedPack({{"set.nam", test::SavedAs(GetParam().encoding, text)},
                              {Ansi(L"efxtune_files/ねこ 表.bmp"), test::BitmapBytes(2, 2)}});
  MoveToTheOtherPc();
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(SetAt(1)[Field::SetName].View(), Ansi(L"ねこのセット"));
  const FieldFile found = LocateFieldFile(SetAt(1)[Field::CorrectImage]);
  EXPECT_EQ(found.place, FieldPlace::BesideSetFile);
  EXPECT_EQ(ReadBytes(found.path), test::BitmapBytes(2, 2));
}

INSTANTIATE_TEST_SUITE_P(Saves, PackEncodingTest, ::testing::ValuesIn(test::kNotepadSaves),
                         test::NotepadSaveLabel);

// A set file Notepad saved as UTF-8, naming what code page 932 cannot spell,
// packs every field whole and every file it names, and applies from the pack.
TEST_F(PackTest, APackOfAUnicodeSetFileLosesNothing) {
  const std::wstring title = L"Caf\x00e9 \U0001F431";
  const std::wstring wideTeacher = test::Wide(teacher_);
  const std::string wave = test::WaveBytes(60);
  const std::string bitmap = test::BitmapBytes(3, 2);
  for (const auto& [name, bytes] :
       {std::pair(L"\U0001F431.wav", wave), std::pair(L"\U0001F431 caf\x00e9.bmp", bitmap)}) {
    HANDLE file = CreateFileW((wideTeacher + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  // The sound by its full path, the picture beside the set file.
  SetFileName = teacher_ + "sets.nam";
  WriteBytes(SetFileName,
             test::SavedAs(test::TextEncoding::Utf8, L"template\r\n\r\n\r\n\r\n\r\n\r\n" + title +
                                                         L"\r\n\U0001F431 caf\x00e9.bmp\r\n" +
                                                         wideTeacher + L"\U0001F431.wav\r\n"));
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  const std::string pack = folder_.Dir() + "cat.zip";
  EXPECT_EQ(SavePack(pack), std::vector<FieldRow>{});

  const std::map<std::string, PackEntry> entries = PackEntries(pack);
  ASSERT_EQ(entries.count("cat.nam"), 1u);
  EXPECT_EQ(entries.at("cat.nam").content.rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 with its mark";
  // Each file under its own name, "_" for what the code page cannot spell.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.at("efxtune_files/__.wav").content, wave);
  EXPECT_EQ(entries.at("efxtune_files/__ caf_.bmp").content, bitmap);
  MoveToTheOtherPc();
  for (const bool window : {true, false}) {
    SCOPED_TRACE(window ? "window" : "/apply");
    for (const char* name : kApplied) WriteBytes(otherDrill_ + name, "yesterday's");
    SetFileName = pack;
    std::optional<TemporaryFolder> files;
    ASSERT_EQ(window ? LoadSetOrPack() : LoadSetOrPackForSet(1, std::chrono::seconds(10), files),
              LoadOutcome::Loaded);
    EXPECT_EQ(UnicodeFieldText(SetAt(1)[Field::SetName]), title);
    for (Field field : {Field::CorrectImage, Field::CorrectSound}) {
      EXPECT_EQ(LocateRowFile(1, field).place, FieldPlace::BesideSetFile) << SetAt(1)[field].View();
    }
    CurrentSet = 1;
    EXPECT_TRUE(ApplyCurrentSet());
    EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.wav"), wave);
    EXPECT_EQ(ReadBytes(otherDrill_ + "maru1.bmp"), bitmap);
  }
  // Saved from the opened pack as a set file, it keeps every field whole too.
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  const std::string again = folder_.Dir() + "again.nam";
  SaveSetFileKeepingPackFiles(again);
  ASSERT_EQ(SetFileName, again);
  EXPECT_NE(ReadBytes(again).find(test::Utf8Bytes(title)), std::string::npos);
  ASSERT_EQ(LoadSetOrPack(), LoadOutcome::Loaded);
  EXPECT_EQ(UnicodeFieldText(SetAt(1)[Field::SetName]), title);
  EXPECT_EQ(ReadBytes(LocateRowFile(1, Field::CorrectSound).path), wave);
}

// A zip whose names code page 932 cannot spell (UTF-8, as Windows writes
// them), its set file in UTF-8: each such name is found through the pack's own
// folder, in folders of any name, before a file of that name in the drill's.
TEST_F(PackTest, NamesCodePage932CannotSpellAreFoundThroughThePacksOwnFolder) {
  const std::wstring cat = L"\U0001F431.wav";
  std::wstring setFile = L"template\r\n\r\n\r\n\r\n\r\n\r\n";
  std::vector<test::ZipItem> items;
  std::vector<std::string> sounds;
  for (const test::HardName& hard : test::kHardNames) {
    const std::wstring folder = test::Wide(hard.bytes);
    sounds.push_back(test::WaveBytes(40 + static_cast<int>(sounds.size())));
    setFile += folder + L"\r\n\r\n" + folder + L"\\" + cat + L"\r\n\r\n\r\n\r\n";
    items.push_back(
        {test::Utf8Bytes(L"set/" + folder + L"/" + cat), sounds.back(), ZipMethod::Deflate, true});
  }
  // A bare name, which the drill has too, and one absolute as on the maker's PC.
  sounds.push_back(test::WaveBytes(90));
  setFile += L"bare\r\n\r\n" + cat + L"\r\n\r\n\r\n\r\n";
  setFile += L"whole\r\n\r\nD:\\\u5148\u751f\\" + cat + L"\r\n\r\n\r\n\r\n";
  items.push_back({test::Utf8Bytes(L"set/" + cat), sounds.back(), ZipMethod::Deflate, true});
  items.push_back({"set/set.nam", test::Utf8Bytes(setFile)});
  SetFileName = ReceivedPack(items);
  MoveToTheOtherPc();
  ASSERT_TRUE(test::WriteBytesW(test::Wide(otherDrill_) + cat, "the drill's cat"));
  const int sets = static_cast<int>(sounds.size()) + 1;
  for (const bool window : {true, false}) {
    for (int set = 1; set <= sets; ++set) {
      SCOPED_TRACE(std::string(window ? "window" : "/apply") + ", set " + std::to_string(set));
      std::optional<TemporaryFolder> files;
      ASSERT_EQ(
          window ? LoadSetOrPack() : LoadSetOrPackForSet(set, std::chrono::seconds(10), files),
          LoadOutcome::Loaded);
      const FieldFile found = LocateRowFile(set, Field::CorrectSound);
      EXPECT_EQ(found.place, FieldPlace::BesideSetFile);
      const std::string& sound = set == sets ? sounds.back() : sounds[set - 1];
      EXPECT_TRUE(ReadBytes(found.path) == sound);
      CurrentSet = set;
      ApplyCurrentSet();
      EXPECT_TRUE(ReadBytes(otherDrill_ + "maru1.wav") == sound);
      if (!files) continue;
      // Its folder goes whole, the names code page 932 cannot spell too.
      const std::string unpacked = files->Path();
      files.reset();
      EXPECT_EQ(GetFileAttributesA(unpacked.c_str()), INVALID_FILE_ATTRIBUTES) << unpacked;
    }
  }
}

// A full disk for real, in a folder of 251 bytes too, where a temporary name
// of the short form cannot be had beside the pack: the old pack stays whole.
TEST_F(PackTest, AFullDiskKeepsTheOldPackWholeInAFolderOfAnyDepth) {
  const char* small = test::SmallDisk();
  ASSERT_NE(small, nullptr) << test::kNoSmallDisk;
  test::ScratchFolder disk(small);
  const std::string flat = disk.Path() + "\\flat\\";
  ASSERT_TRUE(CreateDirectoryA(flat.c_str(), nullptr));
  SetAt(1)[Field::CorrectImage].Assign(Media("big.bmp", std::string(64 * 1024, 'b')));
  for (const std::string& folder : {flat, test::DeepFolder(disk.Path(), 251)}) {
    SCOPED_TRACE(folder.size());
    const std::string pack = folder + "old.zip";
    WriteBytes(pack, "the old pack");
    SetFileName = folder_.Dir() + "before.nam";
    ASSERT_NO_FATAL_FAILURE(test::FillDiskLeaving(folder));
    try {
      SavePack(pack);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.Code(), static_cast<unsigned long>(ERROR_DISK_FULL));
    }
    EXPECT_EQ(SetFileName, folder_.Dir() + "before.nam") << "a pack that was never written";
    EXPECT_EQ(ReadBytes(pack), "the old pack");
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"filler", "old.zip"}));
    DeleteFileA((folder + "filler").c_str());
  }
}

// While a read of a file to pack waits, as on a share, the set file named is
// still the old one (a quit then records it); it becomes the pack once the
// pack stands, and a cancel keeps the old one.
TEST_F(PackTest, TheFileNameBecomesThePackOnlyOnceItStands) {
  test::BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "saved");
    const std::string name = disk.NewBlockedName() + (cancel ? ".c" : ".s");
    SetAt(1)[Field::CorrectImage].Assign(Media("one.bmp", "one"));
    SetAt(1)[Field::CorrectSound].Assign(disk.Held(name, "voice.m4a"));
    const std::string named = folder_.Dir() + "before.nam";
    SetFileName = named;
    const std::string pack = folder_.Dir() + (cancel ? "cancelled.zip" : "saved.zip");
    const int readingBefore = disk.State().reading;
    WorkProgress progress;
    std::thread saver([&] { SavePack(pack, &progress); });
    EXPECT_TRUE(
        test::BlockingDisk::WaitUntil([&] { return disk.State().reading > readingBefore; }));
    const std::string whileSaving = SetFileName;
    progress.cancelled = cancel;
    disk.Release(name);
    saver.join();
    EXPECT_EQ(whileSaving, named);
    EXPECT_EQ(SetFileName, cancel ? named : pack);
    EXPECT_EQ(FileExists(pack), !cancel);
  }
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
