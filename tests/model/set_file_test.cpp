/*
 * Checks saving the set table to disk and loading it back, against real files, locks, pipes and
 * full disks. Control runs through globals: SaveSetFile takes a path and leaves either that path
 * or kSaveFailed in SetFileName, while LoadSetFile reads its path from SetFileName and leaves
 * kNoFile there when it cannot open it. Read errors and a full disk come out as IoError instead.
 * The fixture therefore resets SetTable and CurrentSet before each test and keeps a copy to
 * compare with. Most save tests also list the folder afterwards, so a forgotten temporary file
 * fails them.
 */
#include "setfile/set_file.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/effect_set.h"
#include "setfile/set_file_codec.h"
#include "support/broken_pipe_file.h"
#include "support/file_call_trace.h"
#include "support/full_disk.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "system/app_error.h"

namespace efx {
namespace {

using test::FilesIn;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// Adds the quotes without escaping, which is enough for file paths because Windows names cannot
// hold a quote. The text should not end in a backslash: the usual argument parsing would take that
// and the closing quote for a literal quote.
std::string Quoted(const std::string& text) {
  return std::string("\"").append(text).append("\"");
}

// The file held open by another process (tests/tools/hold_file) until this
// object goes away.
class HeldFile {
 public:
  // Returns only once the child has answered or its end of the pipe is gone, so after a true
  // Held() the file is known to be open and the test needs no sleep. Access and share travel as
  // decimal numbers on the command line, for example 2147483648 and 1 for GENERIC_READ with
  // FILE_SHARE_READ.
  HeldFile(const std::string& path, DWORD access, DWORD share) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE child_in = nullptr;
    HANDLE child_out = nullptr;
    CreatePipe(&child_in, &to_child_, &inherit, 0);
    CreatePipe(&from_child_, &child_out, &inherit, 0);
    // The child inherits every inheritable handle. Were it to get a copy of to_child_ too, closing
    // ours in the destructor would not end its input, as its own copy would keep the pipe open.
    SetHandleInformation(to_child_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(from_child_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string command = Quoted(test::InBuildDir("hold_file.exe")) + " " + Quoted(path) + " " +
                          std::to_string(access) + " " + std::to_string(share);
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &startup, &process_) != 0;
    // Our copies of the child's ends must go before the read below. With child_out still open
    // here, a child that died without answering would leave ReadFile waiting for ever instead of
    // failing.
    CloseHandle(child_in);
    CloseHandle(child_out);
    char reply[4] = {};
    DWORD got = 0;
    // The reply has no terminating zero, so its length comes from the byte count. Anything but
    // exactly these four bytes, a short read included, counts as not held.
    held_ = started_ && ReadFile(from_child_, reply, sizeof reply, &got, nullptr) &&
            std::string(reply, got) == "held";
  }
  // Closing to_child_ first ends the child's input, and the wait of up to ten seconds lets it
  // exit, so that its lock is gone before the test touches the file again. Waiting before closing
  // would just use up the ten seconds.
  ~HeldFile() {
    CloseHandle(to_child_);
    if (started_) {
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    CloseHandle(from_child_);
  }
  // The object owns raw handles, and a copy would close them a second time.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool Held() const { return held_; }

 private:
  HANDLE to_child_ = nullptr;
  HANDLE from_child_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  bool held_ = false;
};

// An unset variable gives an empty string, since building a std::string from a null pointer is
// undefined; the caller asserts that the result is not empty.
std::string EnvPath(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

// Every field different from the defaults, the template included, some 255 bytes long.
SetTableArray DistinctTable() {
  SetTableArray table;
  for (int n = 0; n < kSetCount; ++n) {
    for (int f = 0; f < kFieldCount; ++f) {
      std::string text =
          std::string("s") + std::to_string(n) + "f" + std::to_string(f) + "\x82\xa0\n";
      if ((n + f) % 7 == 0) text.resize(FieldText::kMaxBytes, 'p');
      table[static_cast<std::size_t>(n)].fields[static_cast<std::size_t>(f)].Assign(text);
    }
  }
  return table;
}

// Line n lands in set n / 6, field n % 6: line9 is field 3 of set 1, and line125 is field 5 of set
// 20. So 126 lines reach the last field the tests look at, and 10 lines stop in the middle of set
// 1.
std::string NumberedLines(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += "line" + std::to_string(n) + "\r\n";
  return text;
}

class SetFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllSets();
    // A marker in the table and a CurrentSet other than 1 make a stray reset or a half-done load
    // visible. Both are set before the copy is taken, so before_ holds the marker.
    SetTable[4][Field::WrongSound].Assign("before");
    CurrentSet = 5;
    before_ = SetTable;
  }

  // A load that succeeds sets CurrentSet to 1, so finding 5 here shows that the failed one did not
  // get as far as that.
  void ExpectTableUntouched() {
    EXPECT_TRUE(SetTable == before_);
    EXPECT_EQ(CurrentSet, 5);
  }

  ScratchFolder folder_;
  // Built from folder_ in its initializer, so it must stay declared after it: members are
  // initialized in order of declaration.
  std::string target_ = folder_.Path() + "\\sets.nam";
  SetTableArray before_;
};

TEST_F(SetFileTest, SaveThenLoadGivesTheTableBackTemplateIncluded) {
  SetTable = DistinctTable();
  SaveSetFile(target_);
  EXPECT_EQ(SetFileName, target_);
  EXPECT_EQ(ReadBytes(target_), EncodeSetFile(DistinctTable()));
  // For a missing file GetFileAttributesA returns a value with all bits set, so this check fails
  // then as well.
  EXPECT_EQ(GetFileAttributesA(target_.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(FilesIn(folder_.Path()), std::vector<std::string>{"sets.nam"});

  ResetAllSets();
  // Neither the 5 of the fixture nor the 1 that a load sets, so the check below proves that the
  // load itself wrote CurrentSet. The path for the load is the one the save left in SetFileName.
  CurrentSet = 9;
  LoadSetFile();
  EXPECT_EQ(SetFileName, target_);
  EXPECT_TRUE(SetTable == DistinctTable());
  EXPECT_EQ(CurrentSet, 1);
}

TEST_F(SetFileTest, SaveReplacesAnExistingFileWhole) {
  // Any part of this long run of one letter left behind the new content would break the comparison
  // with the encoded table.
  WriteBytes(target_, std::string(100000, 'o'));
  SaveSetFile(target_);
  EXPECT_EQ(SetFileName, target_);
  EXPECT_EQ(ReadBytes(target_), EncodeSetFile(SetTable));
  EXPECT_EQ(FilesIn(folder_.Path()), std::vector<std::string>{"sets.nam"});
}

TEST_F(SetFileTest, LoadFollowsTheLineRulesAndEmptiesFieldsPastTheEnd) {
  WriteBytes(target_, NumberedLines(10));
  SetFileName = target_;
  LoadSetFile();
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_EQ(SetFileName, target_);
  // Ten lines fill set 0 with line0 to line5 and the first four fields of set 1 with line6 to
  // line9. WrongSound of set 1 is the first field past the end, and that and later ones must read
  // as empty, not keep old text.
  EXPECT_EQ(SetTable[0][Field::SetName].View(), "line0");
  EXPECT_EQ(SetTable[1][Field::WrongImage].View(), "line9");
  EXPECT_EQ(SetTable[1][Field::WrongSound].View(), "");
  EXPECT_EQ(SetTable[20][Field::NormalImage].View(), "");
}

// The CR and its LF arrive in different reads from the disk.
TEST_F(SetFileTest, LongLineWithCrLfAcrossReadsLeavesNextLineWhole) {
  const std::size_t read_chunk = 64 * 1024;
  // With 65535 letters in front, the CR is the last byte of the first 64 KB and the LF the first
  // byte of the next. An LF taken for a line of its own would push "second" down one field. The
  // first line is also far too long, so it is cut to 255 bytes without its rest spilling into the
  // next field.
  WriteBytes(target_, std::string(read_chunk - 1, 'a') + "\r\nsecond\r\nthird");
  SetFileName = target_;
  LoadSetFile();
  EXPECT_EQ(SetTable[0][Field::SetName].View(), std::string(255, 'a'));
  EXPECT_EQ(SetTable[0][Field::CorrectImage].View(), "second");
  EXPECT_EQ(SetTable[0][Field::CorrectSound].View(), "third");
}

TEST_F(SetFileTest, UnopenableNamesGiveNoFileAndLeaveTheTable) {
  std::string long_name = folder_.Path() + "\\";
  // 259 bytes is the longest path that fits MAX_PATH with its terminating zero. The same name with
  // ".nam" added has 263, and if it were cut to 259 it would open this full file and change the
  // table. The subtraction is unsigned, so the scratch path must itself be shorter than 259.
  long_name += std::string(259 - long_name.size(), 'n');
  WriteBytes(long_name, NumberedLines(126));  // what a cut name would open
  for (const std::string& name :
       {folder_.Path() + "\\missing.nam", std::string(), long_name + ".nam", folder_.Path()}) {
    SetFileName = name;
    LoadSetFile();
    EXPECT_EQ(SetFileName, kNoFile) << name;
    ExpectTableUntouched();
  }
}

// How the other process opens the file, and whether a load is expected to succeed meanwhile.
struct Holder {
  const char* name;
  DWORD access;
  DWORD share;
  bool loads;
};

class SetFileHeldTest : public SetFileTest, public ::testing::WithParamInterface<Holder> {};

// A writer is refused even when it shares everything, so the load must itself insist that nobody
// is writing; a reader blocks it only by not sharing reads. The check on line125 shows that the
// file was read to its end.
TEST_P(SetFileHeldTest, LoadOpensOnlyWhenOthersOnlyRead) {
  WriteBytes(target_, NumberedLines(126));
  HeldFile held(target_, GetParam().access, GetParam().share);
  ASSERT_TRUE(held.Held());
  SetFileName = target_;
  LoadSetFile();
  if (GetParam().loads) {
    EXPECT_EQ(SetFileName, target_);
    EXPECT_EQ(SetTable[20][Field::NormalImage].View(), "line125");
  } else {
    EXPECT_EQ(SetFileName, kNoFile);
    ExpectTableUntouched();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, SetFileHeldTest,
    ::testing::Values(Holder{"ReadingSharingRead", GENERIC_READ, FILE_SHARE_READ, true},
                      Holder{"ReadingSharingNothing", GENERIC_READ, 0, false},
                      Holder{"WritingSharingAll", GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetFileTest, ReadErrorPartWayThrowsAndLeavesTableAndCurrentSet) {
  // Ten good lines arrive before the error, so a loader that filled SetTable as it read would be
  // caught by the comparison with before_.
  test::BrokenPipeFile pipe("set_file", NumberedLines(10));
  ASSERT_TRUE(pipe.Ready());
  SetFileName = pipe.Name();
  try {
    LoadSetFile();
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.Code(), static_cast<unsigned long>(ERROR_BROKEN_PIPE));
    EXPECT_EQ(error.Message(), L"I/O ｴﾗｰ (109)");
  }
  // Here the file did open, so its name stays in SetFileName, unlike kNoFile after a failed open.
  EXPECT_EQ(SetFileName, pipe.Name());
  ExpectTableUntouched();
}

struct Unwritable {
  const char* name;
  DWORD attributes;
};

class SetFileAttributeTest : public SetFileTest,
                             public ::testing::WithParamInterface<Unwritable> {};

// Hidden and system files are refused just like read-only ones. The attribute is compared through
// its own mask, so others that Windows adds, such as the archive bit, do not matter.
TEST_P(SetFileAttributeTest, SaveRefusesAndKeepsTheOldFile) {
  WriteBytes(target_, "old\r\n");
  ASSERT_TRUE(SetFileAttributesA(target_.c_str(), GetParam().attributes));
  SaveSetFile(target_);
  EXPECT_EQ(SetFileName, kSaveFailed);
  EXPECT_EQ(ReadBytes(target_), "old\r\n");
  EXPECT_EQ(GetFileAttributesA(target_.c_str()) & GetParam().attributes, GetParam().attributes);
  EXPECT_EQ(FilesIn(folder_.Path()), std::vector<std::string>{"sets.nam"});
}

INSTANTIATE_TEST_SUITE_P(Attributes, SetFileAttributeTest,
                         ::testing::Values(Unwritable{"ReadOnly", FILE_ATTRIBUTE_READONLY},
                                           Unwritable{"Hidden", FILE_ATTRIBUTE_HIDDEN},
                                           Unwritable{"System", FILE_ATTRIBUTE_SYSTEM}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetFileTest, SaveOverAFileHeldWithoutWriteSharingFailsAndKeepsIt) {
  WriteBytes(target_, "old\r\n");
  for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
    // Each holder goes at the end of its round, which frees the file for the next one. The content
    // is read only after the loop, because a holder sharing nothing would shut the test out too.
    HeldFile held(target_, GENERIC_READ, share);
    ASSERT_TRUE(held.Held());
    SaveSetFile(target_);
    EXPECT_EQ(SetFileName, kSaveFailed) << share;
  }
  EXPECT_EQ(ReadBytes(target_), "old\r\n");
  EXPECT_EQ(FilesIn(folder_.Path()), std::vector<std::string>{"sets.nam"});
}

TEST_F(SetFileTest, SaveToUncreatableNamesFails) {
  std::string long_name = folder_.Path() + "\\";
  long_name += std::string(259 - long_name.size(), 'n');
  std::string readonly_disk = EnvPath("EFX_READONLY_DISK");
  ASSERT_FALSE(readonly_disk.empty());
  // In turn: a path too long, a folder that does not exist, a folder in place of a file, and a new
  // and an existing file on a read-only disk. That disk must be prepared with existing.nam alone
  // in its root, holding the text checked below.
  for (const std::string& name :
       {long_name + ".nam", folder_.Path() + "\\no such folder\\x.nam", folder_.Path(),
        readonly_disk + "\\new.nam", readonly_disk + "\\existing.nam"}) {
    SaveSetFile(name);
    EXPECT_EQ(SetFileName, kSaveFailed) << name;
  }
  // An empty folder also shows that the long name was not cut to 259 bytes and created under that
  // shorter name.
  EXPECT_EQ(FilesIn(folder_.Path()), std::vector<std::string>{});
  EXPECT_EQ(FilesIn(readonly_disk), std::vector<std::string>{"existing.nam"});
  EXPECT_EQ(ReadBytes(readonly_disk + "\\existing.nam"), "existing\r\n");
}

// A full disk for real: the small disk is filled before the save. A folder of
// 251 bytes leaves no room for a temporary name of the short form.
TEST_F(SetFileTest, WriteErrorOnFullDiskThrowsAndKeepsTheOldFileByteForByte) {
  const char* small_disk = test::SmallDisk();
  ASSERT_NE(small_disk, nullptr) << test::kNoSmallDisk;
  ScratchFolder small(small_disk);
  const std::string flat = small.Path() + "\\flat\\";
  ASSERT_TRUE(CreateDirectoryA(flat.c_str(), nullptr));
  for (const std::string& folder : {flat, test::DeepFolder(small.Path(), 251)}) {
    SCOPED_TRACE(folder.size());
    const std::string target = folder + "sets.nam";
    WriteBytes(target, "old\r\n");
    // The old file is written first, while there is still room. The macro is needed because a
    // fatal failure inside a helper returns only from the helper, and the test would carry on with
    // a disk that is not full.
    ASSERT_NO_FATAL_FAILURE(test::FillDiskLeaving(folder));
    SetTable = DistinctTable();
    try {
      SaveSetFile(target);
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.Code(), static_cast<unsigned long>(ERROR_DISK_FULL));
      EXPECT_EQ(error.Message(), L"I/O ｴﾗｰ (112)");
    }
    // The error leaves the target's name in SetFileName; kSaveFailed is for saves that are refused
    // without an exception.
    EXPECT_EQ(SetFileName, target);
    EXPECT_EQ(ReadBytes(target), "old\r\n");
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"filler", "sets.nam"}));
    // Both folders lie on the same small disk, so the filler must go before the next round can
    // write its old file.
    DeleteFileA((folder + "filler").c_str());
  }
}

// Saved into its folder, the temporary file gone, and loaded back.
void ExpectSavedAndLoaded(const std::string& folder, const std::string& path) {
  // The folder comes without a final backslash and must be the direct parent of path: the file
  // name is cut out as everything after folder.size() + 1 bytes.
  SetTable = DistinctTable();
  SaveSetFile(path);
  EXPECT_EQ(SetFileName, path);
  EXPECT_EQ(ReadBytes(path), EncodeSetFile(DistinctTable()));
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{path.substr(folder.size() + 1)});
  ResetAllSets();
  CurrentSet = 9;
  LoadSetFile();
  EXPECT_EQ(SetFileName, path);
  EXPECT_TRUE(SetTable == DistinctTable());
  EXPECT_EQ(CurrentSet, 1);
}

// A folder and a file of the same hard name: the save's temporary file must
// go into that folder, not into one named by half a character.
class SetFileHardNameTest : public SetFileTest,
                            public ::testing::WithParamInterface<test::HardName> {};

TEST_P(SetFileHardNameTest, SavesIntoAndLoadsFromAFolderOfThatName) {
  // The names are given as bytes, which mean the intended characters only when the process runs in
  // code page 932.
  ASSERT_EQ(GetACP(), 932u);
  const std::string folder = folder_.Path() + "\\" + GetParam().bytes;
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ExpectSavedAndLoaded(folder, folder + "\\" + GetParam().bytes + ".nam");
  SaveSetFile(SetFileName);  // over the existing file
  EXPECT_EQ(SetFileName, folder + "\\" + GetParam().bytes + ".nam");
  EXPECT_EQ(FilesIn(folder).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Names, SetFileHardNameTest, ::testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);

TEST_F(SetFileTest, SavesToAndLoadsFromAMixedPathOfTwoHundredBytes) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string path = test::MixedPath200(folder_.Path(), ".nam");
  ASSERT_EQ(path.size(), 200u);
  ExpectSavedAndLoaded(folder_.Path() + "\\" + test::kHyouSo, path);
}

struct Sharing {
  const char* name;
  DWORD access;
  DWORD share;
  bool written;
};

class SetFileSaveHeldTest : public SetFileTest, public ::testing::WithParamInterface<Sharing> {};

// Another process holds the target: it is written exactly when that process
// neither writes it nor refuses to let others write.
TEST_P(SetFileSaveHeldTest, WritesOnlyWhatOthersLetBeWritten) {
  // The new table is longer than this: 18 of its fields are padded to 255 bytes, 4590 bytes in
  // all. Writing it over the old content therefore has to grow the file.
  const std::string old(3000, 'o');
  WriteBytes(target_, old);
  SetTable = DistinctTable();
  {
    // The inner block ends the hold before the content is read back, since some of these holders
    // share nothing.
    HeldFile held(target_, GetParam().access, GetParam().share);
    ASSERT_TRUE(held.Held());
    SaveSetFile(target_);
  }
  EXPECT_EQ(SetFileName, GetParam().written ? target_ : std::string(kSaveFailed));
  EXPECT_EQ(ReadBytes(target_), GetParam().written ? EncodeSetFile(DistinctTable()) : old);
  EXPECT_EQ(FilesIn(folder_.Path()), std::vector<std::string>{"sets.nam"});
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Sharing deletion without writing would allow a rename over the file, yet it is still expected to
// fail: the rule is about sharing writes. A holder that writes blocks the save however much it
// shares.
INSTANTIATE_TEST_SUITE_P(
    Holders, SetFileSaveHeldTest,
    ::testing::Values(
        Sharing{"ReadingSharingNothing", GENERIC_READ, 0, false},
        Sharing{"ReadingSharingRead", GENERIC_READ, FILE_SHARE_READ, false},
        Sharing{"ReadingSharingReadDelete", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                false},
        Sharing{"ReadingSharingReadWrite", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        Sharing{"ReadingSharingAll", GENERIC_READ, kShareAll, true},
        Sharing{"WritingSharingReadWrite", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                false},
        Sharing{"WritingSharingAll", GENERIC_WRITE, kShareAll, false},
        Sharing{"ReadingWritingSharingAll", GENERIC_READ | GENERIC_WRITE, kShareAll, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Written in place past a reader, the new content must first be known to
// fit: on a full disk the old content stays.
TEST_F(SetFileTest, FullDiskWithAReaderSharingWritesKeepsTheOldFile) {
  const char* small_disk = test::SmallDisk();
  ASSERT_NE(small_disk, nullptr) << test::kNoSmallDisk;
  ScratchFolder small(small_disk);
  const std::string target = small.Path() + "\\sets.nam";
  const std::string old(3000, 'o');
  WriteBytes(target, old);
  ASSERT_NO_FATAL_FAILURE(test::FillDiskLeaving(small.Path()));
  // The table needs more than the 3000 bytes the old file already occupies, so on the filled disk
  // it cannot fit. Starting to overwrite before finding that out would destroy the old content.
  SetTable = DistinctTable();
  HeldFile held(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(held.Held());
  try {
    SaveSetFile(target);
    ADD_FAILURE() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.Code(), static_cast<unsigned long>(ERROR_DISK_FULL));
  }
  EXPECT_EQ(ReadBytes(target), old);
  EXPECT_EQ(FilesIn(small.Path()), (std::vector<std::string>{"filler", "sets.nam"}));
}

// Access 0 asks for the file's details alone, without the right to read it, so the call gets along
// with other openers. The caller uses the file index, which tells whether two handles or names
// mean the same file.
BY_HANDLE_FILE_INFORMATION InfoOf(const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  return info;
}

// A crash right after the rename must find the new content on the disk: the
// new file is flushed, then renamed with write-through.
TEST_F(SetFileTest, SaveFlushesTheNewFileBeforeItsWriteThroughRename) {
  WriteBytes(target_, "old\r\n");
  std::vector<test::FileCall> calls;
  {
    test::FileCallTrace trace;
    ASSERT_TRUE(trace.Hooked());
    SaveSetFile(target_);
    // Copied out while the trace is alive; the reads further down then happen outside it and
    // cannot add to the two expected calls.
    calls = trace.Calls();
  }
  EXPECT_EQ(ReadBytes(target_), EncodeSetFile(SetTable));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "flush");
  EXPECT_EQ(calls[1].what, "move");
  EXPECT_EQ(calls[1].flags, static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  BY_HANDLE_FILE_INFORMATION saved = InfoOf(target_);
  // The index stays with a file when it is renamed. Equal indexes thus prove that the file flushed
  // and moved is the very one now found under the target's name, not some other temporary file.
  for (const test::FileCall& call : calls) {
    EXPECT_EQ(call.indexLow, saved.nFileIndexLow) << call.what;
    EXPECT_EQ(call.indexHigh, saved.nFileIndexHigh) << call.what;
  }
}

// Written in place past a reader, the target itself is flushed last.
TEST_F(SetFileTest, SaveInPlaceFlushesTheTarget) {
  WriteBytes(target_, "old\r\n");
  std::vector<test::FileCall> calls;
  {
    HeldFile held(target_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(held.Held());
    test::FileCallTrace trace;
    ASSERT_TRUE(trace.Hooked());
    SaveSetFile(target_);
    calls = trace.Calls();
  }
  EXPECT_EQ(ReadBytes(target_), EncodeSetFile(SetTable));
  // Unlike the rename case, the number of calls is left open; what counts is that the last one is
  // a flush of the target, with no move after it.
  ASSERT_FALSE(calls.empty());
  BY_HANDLE_FILE_INFORMATION saved = InfoOf(target_);
  EXPECT_EQ(calls.back().what, "flush");
  EXPECT_EQ(calls.back().indexLow, saved.nFileIndexLow);
  EXPECT_EQ(calls.back().indexHigh, saved.nFileIndexHigh);
}

// folderBytes and the length of name add up to 259, the longest path allowed: 250 + 9 for
// sets1.nam, 254 + 5 for a.nam. So a temporary file in the same folder has 9 or 5 bytes for its
// name.
struct DeepCase {
  const char* label;
  std::size_t folderBytes;  // with its final "\\"
  const char* name;
  bool existing;
};

class SetFileDeepFolderTest : public SetFileTest, public ::testing::WithParamInterface<DeepCase> {};

// Folders deeper than the system's own temporary names allow: the file fits,
// so it is saved, beside a temporary file of a short name, or in place where
// even that would not fit.
TEST_P(SetFileDeepFolderTest, SavesByteForByteAndLeavesNoTemporaryFile) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string folder = test::DeepFolder(folder_.Path(), GetParam().folderBytes);
  ASSERT_EQ(folder.size(), GetParam().folderBytes);
  const std::string target = folder + GetParam().name;
  ASSERT_EQ(target.size(), 259u);
  if (GetParam().existing) WriteBytes(target, "old\r\n");
  SetTable = DistinctTable();

  SaveSetFile(target);

  EXPECT_EQ(SetFileName, target);
  // EXPECT_TRUE keeps a failure from printing both files in full.
  EXPECT_TRUE(ReadBytes(target) == EncodeSetFile(DistinctTable())) << "not the table";
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{GetParam().name});
  // Puts a different table back first, so that the last check can pass only if the load really
  // read the file.
  SetTable = before_;
  LoadSetFile();
  EXPECT_TRUE(SetTable == DistinctTable());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SetFileDeepFolderTest,
    ::testing::Values(DeepCase{"TemporaryNameJustFits", 250, "sets1.nam", true},
                      DeepCase{"TemporaryNameTooLong", 254, "a.nam", true},
                      DeepCase{"TemporaryNameTooLongNewFile", 254, "b.nam", false}),
    [](const auto& info) { return std::string(info.param.label); });

struct Device {
  const char* name;
  bool isNull;
};

class SetFileDeviceTest : public SetFileTest, public ::testing::WithParamInterface<Device> {};

// A serial port or the console would wait for input for ever; the null
// device reads as an empty file.
TEST_P(SetFileDeviceTest, OnlyTheNullDeviceLoads) {
  SetFileName = GetParam().name;
  LoadSetFile();
  if (GetParam().isNull) {
    EXPECT_EQ(SetFileName, GetParam().name);
    EXPECT_EQ(CurrentSet, 1);
    EXPECT_EQ(SetTable[0][Field::SetName].View(), "");
    EXPECT_EQ(SetTable[20][Field::NormalImage].View(), "");
  } else {
    EXPECT_EQ(SetFileName, kNoFile);
    ExpectTableUntouched();
  }
}

INSTANTIATE_TEST_SUITE_P(Names, SetFileDeviceTest,
                         ::testing::Values(Device{"COM1", false}, Device{"CON", false},
                                           Device{"AUX", false}, Device{"LPT1", false},
                                           Device{"com1", false}, Device{"\\\\.\\COM1", false},
                                           Device{"NUL", true}, Device{"nul", true}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ from each other. Dropping the other characters turns the
                           // prefixed COM1 into plain COM1, which is already taken, so it becomes
                           // COM1Prefixed.
                           std::string name;
                           for (char c : std::string(info.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name + (info.param.name[0] == '\\' ? "Prefixed" : "");
                         });

}  // namespace
}  // namespace efx
