#include "startup/startup.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "setfile/set_file_codec.h"
#include "startup/last_file_record.h"
#include "support/blocking_disk.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "system/ansi_path.h"
#include "system/ansi_text.h"

namespace efx {
namespace {

using test::ScratchFolder;
using test::WriteBytes;

// "表": its second byte is a backslash in code page 932.
constexpr const char* kHyou = "\x95\x5c";

SetTableArray DefaultTable() {
  SetTableArray table;
  FillWithDefaults(table);
  return table;
}

SetTableArray NumberedTable() {
  SetTableArray table;
  for (int n = 0; n < kSetCount; ++n) {
    for (FieldText& field : table[static_cast<std::size_t>(n)].fields) {
      field.Assign("set " + std::to_string(n));
    }
  }
  return table;
}

void WriteRecord(const std::string& dir, const std::string& name) {
  WriteBytes(dir + "teacher.ini", "[TEACHERFILE]\r\nteachername=" + name + "\r\n");
}

class StartUpTest : public ::testing::Test {
 protected:
  // Leftovers of an earlier run that StartUp must replace.
  void SetUp() override {
    SetAt(4)[Field::SetName].Assign("stale");
    CurrentSet = 4;
    SetFileName = "stale.nam";
  }

  ScratchFolder folder_;
};

TEST_F(StartUpTest, EmptyFolderGivesDefaultsSetOneAndNoFile) {
  StartUp();

  EXPECT_EQ(StartDir, folder_.Dir());
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_EQ(SetFileName, "no file");
  EXPECT_TRUE(SetTable == DefaultTable());
}

TEST_F(StartUpTest, RecordedSetFileIsLoadedAtSetOne) {
  CreateDirectoryA((folder_.Dir() + "sets").c_str(), nullptr);
  const std::string set_file = folder_.Dir() + "sets\\mine.nam";
  WriteBytes(set_file, EncodeSetFile(NumberedTable()));
  WriteRecord(folder_.Dir(), set_file);

  StartUp();

  EXPECT_EQ(SetFileName, set_file);
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_TRUE(SetTable == NumberedTable());
}

TEST_F(StartUpTest, RecordedMissingFileGivesNoFileAndDefaults) {
  WriteRecord(folder_.Dir(), folder_.Dir() + "gone.nam");

  StartUp();

  EXPECT_EQ(SetFileName, "no file");
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_TRUE(SetTable == DefaultTable());
}

TEST_F(StartUpTest, RecordedNoFileIsANameLikeAnyOther) {
  WriteBytes(folder_.Dir() + "no file", EncodeSetFile(NumberedTable()));
  WriteRecord(folder_.Dir(), "no file");

  StartUp();

  EXPECT_EQ(SetFileName, "no file");
  EXPECT_TRUE(SetTable == NumberedTable());
}

// A serial port or the console as the recorded set file would wait for ever
// before the window appears; the null device reads as an empty file.
TEST_F(StartUpTest, RecordedDeviceGivesNoFileOrAnEmptyTable) {
  for (const char* device : {"COM1", "CON", "AUX", "LPT1", "NUL"}) {
    SCOPED_TRACE(device);
    const bool isNull = std::string(device) == "NUL";
    WriteRecord(folder_.Dir(), device);

    StartUp();

    EXPECT_EQ(SetFileName, isNull ? device : "no file");
    EXPECT_EQ(CurrentSet, 1);
    EXPECT_TRUE(SetTable == (isNull ? SetTableArray{} : DefaultTable()));
  }
}

// A recorded set file on a server out of reach: start-up goes on with "no
// file" while its open still waits; the open, once it comes back, is closed
// and its file not read.
TEST_F(StartUpTest, RecordedFileWhoseOpenWaitsGivesNoFileAndItsLateOpenIsClosed) {
  test::BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  const test::BlockingDiskState before = disk.State();
  ASSERT_EQ(before.waiting, 0);
  WriteRecord(folder_.Dir(), disk.Blocked(name));

  StartUp();

  const test::BlockingDiskState during = disk.State();
  disk.Release(name);
  EXPECT_EQ(during.waiting, 1) << "the open no longer waited";
  EXPECT_EQ(SetFileName, "no file");
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_TRUE(SetTable == DefaultTable());
  EXPECT_TRUE(test::BlockingDisk::WaitUntil([&] {
    const test::BlockingDiskState now = disk.State();
    return now.opened > before.opened && now.closed == now.opened;
  })) << "the late open was not closed";
  EXPECT_EQ(SetFileName, "no file");
  EXPECT_TRUE(SetTable == DefaultTable());
}

// What a confirmed quit then records: a set file whose open timed out, or a
// recorded one found nowhere, stays recorded until another is taken (the
// window's load, save and initialise drop it); the one found nowhere is also
// named for the window's box. A name given on the command line, a file that is
// there but cannot be read, and the failure texts are neither.
TEST_F(StartUpTest, ARecordWhoseOpenTimedOutOrWhoseFileIsGoneIsKeptUntilAnotherIsTaken) {
  test::BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  CreateDirectoryA((folder_.Dir() + kHyou).c_str(), nullptr);
  enum class Recorded { Blocked, Gone, GoneFolder, Folder, NoFile, SaveFailed, Named };
  struct Case {
    const char* label;
    Recorded recorded;
    bool anotherTaken;
    bool kept;
    bool namedMissing;
  };
  const Case cases[] = {
      {"timed out", Recorded::Blocked, false, true, false},
      {"timed out, then another taken", Recorded::Blocked, true, false, false},
      {"gone", Recorded::Gone, false, true, true},
      {"gone, then another taken", Recorded::Gone, true, false, true},
      {"its folder gone", Recorded::GoneFolder, false, true, true},
      {"a folder, not a file", Recorded::Folder, false, false, false},
      {"no file", Recorded::NoFile, false, false, false},
      {"save failed", Recorded::SaveFailed, false, false, false},
      {"gone, but named on the command line", Recorded::Named, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = disk.NewBlockedName();
    const std::string gone = folder_.Dir() + kHyou + "\\gone.nam";
    std::string recorded;
    switch (c.recorded) {
      case Recorded::Blocked:
        recorded = disk.Blocked(name);
        break;
      case Recorded::Gone:
      case Recorded::Named:
        recorded = gone;
        break;
      case Recorded::GoneFolder:
        recorded = folder_.Dir() + "gone\\" + kHyou + ".nam";
        break;
      case Recorded::Folder:
        recorded = folder_.Dir() + kHyou;
        break;
      case Recorded::NoFile:
        recorded = kNoFile;
        break;
      case Recorded::SaveFailed:
        recorded = kSaveFailed;
        break;
    }
    WriteRecord(folder_.Dir(), recorded);

    if (c.recorded == Recorded::Named) {
      StartUp(gone);
      StartDir = folder_.Dir();  // the record beside the exe is not this test's
    } else {
      StartUp();
    }
    EXPECT_EQ(MissingRecordedFile(), c.namedMissing ? recorded : "");
    if (c.anotherTaken) DropUnopenedRecord();
    WriteLastFileRecord();

    disk.Release(name);
    EXPECT_EQ(SetFileName, "no file");
    EXPECT_EQ(ReadLastFileRecord(), c.kept ? recorded : "no file");
  }
  DropUnopenedRecord();
}

// The same disk, the set file there opening at once: loaded as from any disk.
TEST_F(StartUpTest, RecordedFileThatOpensAtOnceOnThatDiskIsLoaded) {
  test::BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  WriteRecord(folder_.Dir(), disk.Ready());

  StartUp();

  EXPECT_EQ(SetFileName, disk.Ready());
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_EQ(SetAt(0)[Field::SetName].View(), "served");
  EXPECT_EQ(SetAt(0)[Field::CorrectImage].View(), "served.bmp");
  EXPECT_EQ(SetAt(20)[Field::NormalImage].View(), "");
}

// A set file named on the command line takes the recorded one's place, and
// one that cannot be read (empty: a name that could not be had) is "no
// file" with the defaults, never the recorded file.
TEST_F(StartUpTest, NamedFileIsLoadedInsteadOfTheRecordedOne) {
  WriteBytes(folder_.Dir() + "recorded.nam", EncodeSetFile(DefaultTable()));
  WriteRecord(folder_.Dir(), folder_.Dir() + "recorded.nam");
  const std::string named = folder_.Dir() + kHyou + " named.nam";
  WriteBytes(named, EncodeSetFile(NumberedTable()));
  struct Case {
    std::string name;
    std::string fileName;
    bool numbered;
  };
  const Case cases[] = {
      {named, named, true}, {folder_.Dir() + "gone.nam", "no file", false}, {"", "no file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetAt(1)[Field::SetName].Assign("stale");

    StartUp(c.name);

    EXPECT_EQ(SetFileName, c.fileName);
    EXPECT_EQ(CurrentSet, 1);
    EXPECT_TRUE(SetTable == (c.numbered ? NumberedTable() : DefaultTable()));
  }
}

TEST_F(StartUpTest, CommandLineNamesBecomeFullAnsiPaths) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string hyou = folder_.Dir() + kHyou;
  ASSERT_TRUE(CreateDirectoryA(hyou.c_str(), nullptr));
  const std::wstring wideDir = AnsiToWide(folder_.Dir());
  // Hangul has no spelling in code page 932.
  const std::wstring hangul = L"\xd55c\xae00";
  WriteBytes(hyou + "\\a b.nam", "");
  ASSERT_TRUE(CopyFileW((wideDir + AnsiToWide(kHyou) + L"\\a b.nam").c_str(),
                        (wideDir + hangul + L".nam").c_str(), TRUE));
  struct Case {
    std::wstring name;
    std::string ansi;
  };
  const Case cases[] = {
      {wideDir + AnsiToWide(kHyou) + L"\\a b.nam", hyou + "\\a b.nam"},
      {AnsiToWide(kHyou) + L"\\a b.nam", hyou + "\\a b.nam"},
      {AnsiToWide(kHyou) + L"\\..\\" + AnsiToWide(kHyou) + L"\\a b.nam", hyou + "\\a b.nam"},
      {L"gone.nam", folder_.Dir() + "gone.nam"},
      {wideDir + hangul + L" gone.nam", ""},
      {L"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLineFileName(c.name), c.ansi);
  }
  // Where the short name is all there is, it is given, and names the file.
  const std::string shortName = CommandLineFileName(wideDir + hangul + L".nam");
  EXPECT_NE(shortName, "");
  EXPECT_EQ(shortName.find('?'), std::string::npos) << shortName;
  EXPECT_NE(GetFileAttributesA(shortName.c_str()), INVALID_FILE_ATTRIBUTES) << shortName;
}

TEST(StartDirTest, FolderEndingInADoubleByteBackslashStillGetsOne) {
  ASSERT_EQ(GetACP(), 932u);
  ScratchFolder parent;
  const std::string folder = parent.Dir() + "efx" + kHyou;
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));

  StartUp();

  EXPECT_EQ(StartDir, folder + "\\");
}

TEST(StartDirTest, DriveRootKeepsItsSingleBackslash) {
  ScratchFolder folder;  // returns to the earlier working directory afterwards
  ASSERT_TRUE(SetCurrentDirectoryA("Z:\\"));

  StartUp();

  EXPECT_EQ(StartDir, "Z:\\");
}

// Explorer starts the window on a file ("Open with", a drop on the icon) in a
// folder of its own choosing: the drill's folder is then the program's own.
// Every other start keeps the working folder.
TEST(StartDirTest, IsTheProgramsFolderWhenTheWindowIsOpenedOnAFile) {
  ScratchFolder folder;
  char program[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
  const std::string programFolder(FolderPart(program));
  ASSERT_NE(programFolder, folder.Dir());
  struct Case {
    std::optional<std::string> named;
    std::string startDir;
  };
  const Case cases[] = {{std::nullopt, folder.Dir()},
                        {folder.Dir() + "gone.nam", programFolder},
                        {"", programFolder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named.value_or("(none)"));
    StartUp(c.named);
    EXPECT_EQ(StartDir, c.startDir);
  }
}

// Double-byte names make a path of well over 259 bytes that the system still
// takes as a working directory; it is kept whole.
TEST(StartDirTest, WorkingDirectoryOverTwoHundredFiftyNineBytesIsKeptWhole) {
  ASSERT_EQ(GetACP(), 932u);
  ScratchFolder parent;
  std::string folder = parent.Path();
  std::string component;
  for (int i = 0; i < 60; ++i) component += kHyou;
  while (folder.size() <= 300) {
    folder += "\\" + component;
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << GetLastError();
  }
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str())) << GetLastError();

  StartUp();

  EXPECT_EQ(StartDir, folder + "\\");
  EXPECT_EQ(SetFileName, "no file");
}

// Started in a folder of a hard name, with teacher.ini there naming a set
// file of the same name in a folder of that name.
class StartDirHardNameTest : public ::testing::TestWithParam<test::HardName> {};

TEST_P(StartDirHardNameTest, GetsOneBackslashAndLoadsTheRecordedFile) {
  ASSERT_EQ(GetACP(), 932u);
  ScratchFolder parent;
  const std::string name = GetParam().bytes;
  const std::string folder = parent.Dir() + name;
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((folder + "\\" + name).c_str(), nullptr));
  const std::string set_file = folder + "\\" + name + "\\" + name + ".nam";
  WriteBytes(set_file, EncodeSetFile(NumberedTable()));
  WriteRecord(folder + "\\", set_file);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));

  StartUp();

  EXPECT_EQ(StartDir, folder + "\\");
  EXPECT_EQ(SetFileName, set_file);
  EXPECT_TRUE(SetTable == NumberedTable());
}

INSTANTIATE_TEST_SUITE_P(Names, StartDirHardNameTest, ::testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);

}  // namespace
}  // namespace efx
