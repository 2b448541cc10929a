#include "startup/last_file_record.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "setfile/set_file.h"
#include "model/start_dir.h"
#include "support/ansi_wide.h"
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
using test::Wide;
using test::WriteBytes;

// The error the quit reports, or empty when the record was written.
std::wstring WriteError() {
  try {
    WriteLastFileRecord();
  } catch (const AppError& error) {
    return error.Message();
  }
  return {};
}

class LastFileRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { StartDir = folder_.Dir(); }
  std::string IniPath() const { return StartDir + "teacher.ini"; }

  ScratchFolder folder_;
};

struct ReadCase {
  const char* label;
  const char* ini;  // nullptr: no teacher.ini at all
  std::string expected;
};

void PrintTo(const ReadCase& read_case, std::ostream* out) {
  *out << read_case.label;
}

class ReadRecordTest : public LastFileRecordTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRecordTest, GivesTheValueOrEmpty) {
  if (GetParam().ini) WriteBytes(IniPath(), GetParam().ini);
  EXPECT_EQ(ReadLastFileRecord(), GetParam().expected);
}

const std::string kLongValue(1100, 'v');
const std::string kLongIni = "[TEACHERFILE]\r\nteachername=" + kLongValue + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRecordTest,
    ::testing::Values(
        ReadCase{"NoFile", nullptr, ""},
        ReadCase{"NoSection", "[OTHER]\r\nteachername=x.nam\r\n", ""},
        ReadCase{"NoKey", "[TEACHERFILE]\r\nteacher=x.nam\r\n", ""},
        ReadCase{"Plain", "[TEACHERFILE]\r\nteachername=C:\\sets\\x.nam\r\n", "C:\\sets\\x.nam"},
        ReadCase{"AnyCase", "[teacherFile]\r\nTEACHERNAME=x.nam\r\n", "x.nam"},
        ReadCase{"ShiftJis", "[TEACHERFILE]\r\nteachername=\x95\x5c.nam\r\n", "\x95\x5c.nam"},
        ReadCase{"At1023Bytes", kLongIni.c_str(), kLongValue.substr(0, 1023)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LastFileRecordTest, WriteCreatesFileAndSectionAndReadsBack) {
  SetFileName = "Z:\\sets\\\x95\x5c.nam";
  ASSERT_EQ(WriteError(), L"");
  EXPECT_EQ(ReadBytes(IniPath()), "[TEACHERFILE]\r\nteachername=Z:\\sets\\\x95\x5c.nam\r\n");
  EXPECT_EQ(ReadLastFileRecord(), SetFileName);
}

TEST_F(LastFileRecordTest, WriteChangesOnlyItsKey) {
  WriteBytes(IniPath(),
             "[OTHER]\r\nkey=1\r\n[TEACHERFILE]\r\nteacherid=7\r\nteachername=old.nam\r\n"
             "[LAST]\r\nmore=yes\r\n");
  SetFileName = "\x95\xdb\x91\xb6\x8e\xb8\x94\x73";

  ASSERT_EQ(WriteError(), L"");

  EXPECT_EQ(ReadBytes(IniPath()),
            "[OTHER]\r\nkey=1\r\n[TEACHERFILE]\r\nteacherid=7\r\nteachername=" + SetFileName +
                "\r\n[LAST]\r\nmore=yes\r\n");
}

// A crash right after the rename must find the whole new record on the disk.
TEST_F(LastFileRecordTest, WriteFlushesTheNewRecordBeforeItsWriteThroughRename) {
  WriteBytes(IniPath(), "[OTHER]\r\nkey=1\r\n[TEACHERFILE]\r\nteachername=old.nam\r\n");
  SetFileName = "new.nam";
  std::vector<test::FileCall> calls;
  {
    test::FileCallTrace trace;
    ASSERT_TRUE(trace.Hooked());
    ASSERT_EQ(WriteError(), L"");
    calls = trace.Calls();
  }
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].what, "flush");
  EXPECT_EQ(calls[1].what, "move");
  EXPECT_EQ(calls[1].flags, static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(calls[0].indexLow, calls[1].indexLow);
  EXPECT_EQ(calls[0].indexHigh, calls[1].indexHigh);
  EXPECT_EQ(ReadLastFileRecord(), "new.nam");
}

// Run as root, Wine would rewrite the file; Windows refuses.
TEST_F(LastFileRecordTest, ReadOnlyRecordIsRefusedWithItsPath) {
  const std::string folder = folder_.Dir() + "\x95\x5c";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  StartDir = folder + "\\";
  const std::string before = "[TEACHERFILE]\r\nteachername=kept.nam\r\n";
  WriteBytes(IniPath(), before);
  SetFileAttributesA(IniPath().c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileName = "new.nam";

  EXPECT_EQ(WriteError(), Wide(IniPath()) + L" に書き込めません");
  EXPECT_NE(WriteError().find(L"表\\teacher.ini"), std::wstring::npos);
  EXPECT_EQ(ReadBytes(IniPath()), before);
}

TEST(LastFileRecordDiskTest, FullDiskIsRefusedWithThePath) {
  const char* small_disk = test::SmallDisk();
  ASSERT_NE(small_disk, nullptr) << test::kNoSmallDisk;
  ScratchFolder folder(small_disk);
  StartDir = folder.Dir();
  ASSERT_NO_FATAL_FAILURE(test::FillDiskLeaving(folder.Dir()));
  SetFileName = "full.nam";

  EXPECT_EQ(WriteError(), Wide(StartDir + "teacher.ini") + L" に書き込めません");
}

// 100 keys of 1000 bytes in a section of their own, kept as the profile
// service writes them: a rewrite takes long enough to meet the other writer.
std::string RecordWithOtherSection(const std::string& name) {
  std::string ini = "[OTHER]\r\n";
  for (int n = 0; n < 100; ++n) {
    ini += "key" + std::to_string(n) + "=" + std::string(1000, static_cast<char>('a' + n % 26)) +
           "\r\n";
  }
  return ini + "[TEACHERFILE]\r\nteachername=" + name + "\r\n";
}

// A program quitting, in a process of its own (tests/tools/record_at_once),
// that records its set file each time the round's event EVENT.N is set.
class QuittingProgram {
 public:
  QuittingProgram(const std::string& startFolder, const std::string& setFile,
                  const std::string& event, int rounds) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childOut = nullptr;
    CreatePipe(&fromChild_, &childOut, &inherit, 0);
    SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string command = "\"" + test::InBuildDir("record_at_once.exe") + "\" \"" + startFolder +
                          "\" \"" + setFile + "\" " + event + " " + std::to_string(rounds);
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &startup, &process_) != 0;
    CloseHandle(childOut);
  }
  ~QuittingProgram() {
    if (started_) {
      if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(process_.hProcess, 3);
      }
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    CloseHandle(fromChild_);
  }
  QuittingProgram(const QuittingProgram&) = delete;
  QuittingProgram& operator=(const QuittingProgram&) = delete;

  bool Waiting() { return started_ && Read(5) == "ready"; }
  // "0" recorded, "1" refused; empty when the program ended instead.
  std::string Round() { return Read(1); }

 private:
  std::string Read(DWORD size) {
    std::string reply(size, '\0');
    DWORD got = 0;
    if (!ReadFile(fromChild_, reply.data(), size, &got, nullptr)) got = 0;
    reply.resize(got);
    return reply;
  }

  HANDLE fromChild_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// Two programs in the same folder quitting at the same moment, one showing
// each set file: both are recorded, and teacher.ini ends whole, holding the
// other section and one of the two names, every time.
TEST_F(LastFileRecordTest, TwoProgramsQuittingTogetherLeaveOneWholeRecord) {
  constexpr int kRounds = 20;
  const std::string names[] = {StartDir + "a.nam", StartDir + "b.nam"};
  const std::string event = "efxtune.quit." + std::to_string(GetCurrentProcessId());
  std::vector<HANDLE> go;
  for (int round = 0; round < kRounds; ++round) {
    go.push_back(CreateEventA(nullptr, TRUE, FALSE, (event + "." + std::to_string(round)).c_str()));
    ASSERT_NE(go.back(), nullptr);
  }
  QuittingProgram first(folder_.Path(), names[0], event, kRounds);
  QuittingProgram second(folder_.Path(), names[1], event, kRounds);
  ASSERT_TRUE(first.Waiting());
  ASSERT_TRUE(second.Waiting());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WriteBytes(IniPath(), RecordWithOtherSection("old.nam"));
    SetEvent(go[static_cast<std::size_t>(round)]);
    ASSERT_EQ(first.Round(), "0") << "a record was refused";
    ASSERT_EQ(second.Round(), "0") << "a record was refused";
    const std::string after = ReadBytes(IniPath());
    EXPECT_TRUE(after == RecordWithOtherSection(names[0]) ||
                after == RecordWithOtherSection(names[1]))
        << "teacher.ini holds " << after.size() << " bytes, not a whole record";
    EXPECT_EQ(FilesIn(StartDir), std::vector<std::string>{"teacher.ini"});
  }
  for (HANDLE event : go) CloseHandle(event);
}

// teacher.ini in a StartDir of a hard name, recording a path of hard names.
class RecordHardNameTest : public LastFileRecordTest,
                           public ::testing::WithParamInterface<test::HardName> {};

TEST_P(RecordHardNameTest, IsWrittenAndReadInAStartDirOfThatName) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string name = GetParam().bytes;
  StartDir = folder_.Dir() + name + "\\";
  ASSERT_TRUE(CreateDirectoryA(StartDir.c_str(), nullptr));
  SetFileName = StartDir + name + "\\" + name + ".nam";

  ASSERT_EQ(WriteError(), L"");

  EXPECT_EQ(ReadBytes(StartDir + "teacher.ini"),
            "[TEACHERFILE]\r\nteachername=" + SetFileName + "\r\n");
  EXPECT_EQ(ReadLastFileRecord(), SetFileName);
}

INSTANTIATE_TEST_SUITE_P(Names, RecordHardNameTest, ::testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);

class RecordDeepStartDirTest : public LastFileRecordTest,
                               public ::testing::WithParamInterface<std::size_t> {};

// Start folders deeper than the system's own temporary names allow, where
// teacher.ini still fits: it is written, and no temporary file stays.
TEST_P(RecordDeepStartDirTest, IsWrittenByteForByteAndLeavesNoTemporaryFile) {
  ASSERT_EQ(GetACP(), 932u);
  StartDir = test::DeepFolder(folder_.Path(), GetParam());
  ASSERT_EQ(StartDir.size(), GetParam());
  WriteBytes(IniPath(), "[OTHER]\r\nkey=1\r\n[TEACHERFILE]\r\nteachername=old.nam\r\n");
  SetFileName = "new.nam";

  ASSERT_EQ(WriteError(), L"");

  EXPECT_EQ(ReadBytes(IniPath()), "[OTHER]\r\nkey=1\r\n[TEACHERFILE]\r\nteachername=new.nam\r\n");
  EXPECT_EQ(FilesIn(StartDir), std::vector<std::string>{"teacher.ini"});
  EXPECT_EQ(ReadLastFileRecord(), "new.nam");
}

INSTANTIATE_TEST_SUITE_P(Folders, RecordDeepStartDirTest, ::testing::Values(247u, 248u));

// A record of 135 keys in other sections, just short of a full page, so a
// longer value makes the rewrite need one page more than the copy.
std::string BigRecord() {
  std::string ini = "[TEACHERFILE]\r\nteachername=old.nam\r\n[OTHER]\r\n";
  for (int n = 0; n < 135; ++n) ini += "key" + std::to_string(n) + "=value\r\n";
  ini += "[LAST]\r\nend=";
  ini += std::string(4090 - ini.size() - 2, 'e') + "\r\n";
  return ini;
}

class FullDiskRecordTest : public ::testing::TestWithParam<int> {};

// No room for the copy (0 pages), or room for the copy but not for the
// longer rewrite (1 page): the old record stays byte for byte.
TEST_P(FullDiskRecordTest, IsRefusedWithThePathAndKeepsTheOldRecord) {
  const char* small_disk = test::SmallDisk();
  ASSERT_NE(small_disk, nullptr) << test::kNoSmallDisk;
  ScratchFolder folder(small_disk);
  StartDir = folder.Dir();
  const std::string ini = BigRecord();
  ASSERT_EQ(ini.size(), 4090u);
  WriteBytes(StartDir + "teacher.ini", ini);
  ASSERT_NO_FATAL_FAILURE(test::FillDiskLeaving(folder.Dir(), GetParam()));
  SetFileName = "Z:\\" + std::string(200, 'n') + ".nam";

  EXPECT_EQ(WriteError(), Wide(StartDir + "teacher.ini") + L" に書き込めません");
  EXPECT_TRUE(ReadBytes(StartDir + "teacher.ini") == ini) << "teacher.ini changed";
  EXPECT_EQ(FilesIn(folder.Dir()), (std::vector<std::string>{"filler", "teacher.ini"}));
}

INSTANTIATE_TEST_SUITE_P(SparePages, FullDiskRecordTest, ::testing::Values(0, 1));

struct HandEdited {
  const char* label;
  std::string value;
  std::string readBack;
};

void PrintTo(const HandEdited& edited, std::ostream* out) {
  *out << edited.label;
}

class HandEditedValueTest : public LastFileRecordTest,
                            public ::testing::WithParamInterface<HandEdited> {};

// A value loaded from a hand-edited record is written back as it came; the
// profile service reads it back without its blanks and quotes.
TEST_P(HandEditedValueTest, IsNoFalseError) {
  SetFileName = GetParam().value;
  EXPECT_EQ(WriteError(), L"");
  EXPECT_EQ(ReadLastFileRecord(), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(Values, HandEditedValueTest,
                         ::testing::Values(HandEdited{"QuotedWithBlank", "\"x.nam \"", "x.nam "},
                                           HandEdited{"Blanks", "  x.nam \t ", "x.nam"},
                                           HandEdited{"BlanksAroundQuotes", " \"x.nam\" ", "x.nam"},
                                           HandEdited{"SingleQuotes", "'x.nam'", "x.nam"},
                                           HandEdited{"OnlyQuotes", "\"\"", ""},
                                           HandEdited{"OneQuote", "\"x.nam", "\"x.nam"},
                                           HandEdited{"UnequalQuotes", "\"x.nam'", "\"x.nam'"},
                                           HandEdited{"InnerQuotes", "\"a\" b\"", "a\" b"},
                                           HandEdited{"ShiftJisInQuotes", "\"\x95\x5c\"",
                                                      "\x95\x5c"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace efx
