// efxtune.exe started with arguments, as a shortcut, Explorer's "Open with"
// or a logon script starts it: the window on a named set file, and /apply
// with no window, told by its exit code.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/media_fixtures.h"
#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "setfile/set_file_codec.h"
#include "support/ansi_wide.h"
#include "support/blocking_disk.h"
#include "support/broken_pipe_file.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"
#include "support/unicode_text.h"

namespace efx::test {
namespace {

using namespace remote;
using Fields = std::array<std::string, 6>;

const Fields kDefaultSet = {"default",      "seikai.bmp",   "seikai.wav",
                            "machigai.bmp", "machigai.wav", "mascotd.bmp"};
const char* const kAppliedNames[5] = {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav",
                                      "mascot.bmp"};
// Hangul is outside code page 932: such a name has no ANSI spelling but its
// short form.
const std::wstring kUnspellable = L"\xd55c\xae00";

std::string Exe() {
  return InBuildDir("efxtune.exe");
}

std::wstring Quoted(const std::string& ansiPath) {
  return L"\"" + Wide(ansiPath) + L"\"";
}

std::string Record(const std::string& name) {
  return "[TEACHERFILE]\r\nteachername=" + name + "\r\n";
}

// Every file of a folder with its bytes.
std::vector<std::pair<std::string, std::string>> Contents(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : FilesIn(folder)) {
    files.emplace_back(name, ReadBytes(folder + name));
  }
  return files;
}

struct Outcome {
  bool ended = false;
  DWORD code = 0;
  bool showedWindow = false;
};

// Waits for every run to end, watching for any window of theirs meanwhile.
std::vector<Outcome> AwaitAll(const std::vector<std::unique_ptr<Process>>& runs) {
  std::vector<Outcome> outcomes(runs.size());
  WaitUntil([&] {
    bool allEnded = true;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (!runs[i]->Started()) continue;
      if (FindTopWindow(runs[i]->Id(), nullptr, nullptr)) outcomes[i].showedWindow = true;
      allEnded = allEnded && !runs[i]->Running();
    }
    return allEnded;
  });
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_TRUE(runs[i]->Started()) << "efxtune.exe did not start: " << GetLastError();
    outcomes[i].ended = runs[i]->Started() && runs[i]->WaitForExit(outcomes[i].code);
  }
  return outcomes;
}

Outcome RunToEnd(const std::wstring& arguments, const std::string& folder) {
  std::vector<std::unique_ptr<Process>> runs;
  runs.push_back(std::make_unique<Process>(Exe(), folder, arguments));
  return AwaitAll(runs).front();
}

// Starts a thread in the process that runs into an illegal instruction: a
// fault that no code of the program catches, as one in a decoder would be.
bool FaultIn(DWORD pid) {
  static const unsigned char kIllegalInstruction[] = {0x0F, 0x0B};  // ud2
  HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                   PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                               FALSE, pid);
  if (process == nullptr) return false;
  void* code = VirtualAllocEx(process, nullptr, sizeof kIllegalInstruction,
                              MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
  HANDLE thread = nullptr;
  if (code != nullptr &&
      WriteProcessMemory(process, code, kIllegalInstruction, sizeof kIllegalInstruction, nullptr) &&
      FlushInstructionCache(process, code, sizeof kIllegalInstruction)) {
    thread = CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(code),
                                nullptr, 0, nullptr);
  }
  if (thread != nullptr) CloseHandle(thread);
  CloseHandle(process);
  return thread != nullptr;
}

// A set file in a folder 表ソ named "ソフト 表.nam", and the drill's folder
// "ドリル 4年" beside it holding yesterday's five files.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u);
    CreateDirectoryA((root_.Dir() + kHyouSo).c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryA(drill_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(media_.c_str(), nullptr));
    WriteFiles();
  }

  // The media, the set file and yesterday's five files, afresh.
  void WriteFiles() {
    const std::string contents[5] = {BitmapBytes(8, 6), WaveBytes(300), BitmapBytes(5, 7),
                                     WaveBytes(200), BitmapBytes(6, 6)};
    const std::string names[5] = {"maru.bmp", Ansi(L"正解.wav"), "batu.bmp", "wrong.wav",
                                  Ansi(L"表 normal.bmp")};
    for (int i = 0; i < 5; ++i) {
      set3_[i] = contents[i];
      sources_[i] = media_ + names[i];
      WriteBytes(sources_[i], contents[i]);
      // The template names the same files the other way round.
      WriteBytes(media_ + "t" + std::to_string(i) + ".bin", contents[4 - i]);
      WriteBytes(drill_ + kAppliedNames[i], "yesterday's " + std::string(kAppliedNames[i]));
    }
    WriteBytes(setFile_, SetFileBytes());
  }

  std::string SetFileBytes() const {
    std::string bytes = "template\r\n";
    for (int i = 0; i < 5; ++i) bytes += media_ + "t" + std::to_string(i) + ".bin\r\n";
    for (int set = 1; set <= 20; ++set) {
      const Fields fields = set == 3 ? Fields{"three",     sources_[0], sources_[1],
                                              sources_[2], sources_[3], sources_[4]}
                                     : SetOne(set);
      for (const std::string& field : fields) bytes += field + "\r\n";
    }
    return bytes;
  }

  static Fields SetOne(int set) {
    Fields fields = kDefaultSet;
    fields[0] = Ansi(L"ソフト") + std::to_string(set);
    return fields;
  }

  // Which of the five destinations hold set 3's file; the others must hold
  // yesterday's.
  void ExpectApplied(const std::string& folder, std::array<bool, 5> applied) {
    for (int i = 0; i < 5; ++i) {
      const std::string bytes = ReadBytes(folder + kAppliedNames[i]);
      if (applied[i]) {
        EXPECT_TRUE(bytes == set3_[i]) << kAppliedNames[i] << " is not set 3's file";
      } else {
        EXPECT_EQ(bytes, "yesterday's " + std::string(kAppliedNames[i]));
      }
    }
  }

  ScratchFolder root_;
  const std::string drill_ = root_.Dir() + Ansi(L"ドリル 4年\\");
  const std::string media_ = root_.Dir() + Ansi(L"素材\\");
  const std::string setFileName_ = Ansi(L"表ソ\\ソフト 表.nam");
  const std::string setFile_ = root_.Dir() + setFileName_;
  std::array<std::string, 5> sources_;
  std::array<std::string, 5> set3_;
};

using ApplyCommandTest = CommandLineTest;

TEST_F(ApplyCommandTest, AppliesTheNamedFilesSetWithNoWindowAndNoRecord) {
  const Outcome outcome = RunToEnd(L"/apply 3 " + Quoted(setFile_), drill_);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.code, 0u);
  EXPECT_FALSE(outcome.showedWindow);
  ExpectApplied(drill_, {true, true, true, true, true});
  EXPECT_EQ(FilesIn(drill_).size(), 5u) << "teacher.ini or a temporary file was left";
}

TEST_F(ApplyCommandTest, AppliesTheTemplateAnyCaseAndDash) {
  const Outcome outcome = RunToEnd(L"-APPLY 0 " + Quoted(setFile_), drill_);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.code, 0u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(ReadBytes(drill_ + kAppliedNames[i]) == set3_[4 - i]);
}

TEST_F(ApplyCommandTest, AppliesTheRecordedFileAndLeavesTeacherIniAsItWas) {
  const std::string record = "[other]\r\nkeep=1\r\n" + Record(setFile_);
  WriteBytes(drill_ + "teacher.ini", record);
  const Outcome outcome = RunToEnd(L"/apply 3", drill_);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.code, 0u);
  EXPECT_FALSE(outcome.showedWindow);
  ExpectApplied(drill_, {true, true, true, true, true});
  EXPECT_EQ(ReadBytes(drill_ + "teacher.ini"), record);
}

TEST_F(ApplyCommandTest, RowsThatKeepTheirOldFileGiveOneAndTheOthersAreApplied) {
  enum class Fault { MissingSource, HeldDestination, PictureThatDoesNotDecode };
  struct Case {
    const char* name;
    Fault fault;
    int row;
  };
  const Case cases[] = {{"missing source", Fault::MissingSource, 1},
                        {"held destination", Fault::HeldDestination, 4},
                        {"picture that does not decode", Fault::PictureThatDoesNotDecode, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFiles();
    HANDLE held = INVALID_HANDLE_VALUE;
    switch (c.fault) {
      case Fault::MissingSource:
        ASSERT_TRUE(DeleteFileA(sources_[c.row].c_str()));
        break;
      case Fault::HeldDestination:
        held = CreateFileA((drill_ + kAppliedNames[c.row]).c_str(), GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        break;
      case Fault::PictureThatDoesNotDecode:
        WriteBytes(sources_[c.row], std::string("\x89PNG\r\n\x1a\n", 8) + "not a picture");
        break;
    }
    const Outcome outcome = RunToEnd(L"/apply 3 " + Quoted(setFile_), drill_);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.code, 1u);
    EXPECT_FALSE(outcome.showedWindow);
    std::array<bool, 5> applied{true, true, true, true, true};
    applied[c.row] = false;
    ExpectApplied(drill_, applied);
    EXPECT_EQ(FilesIn(drill_).size(), 5u);
  }
}

TEST_F(ApplyCommandTest, DoesNothingForABadNumberAMissingFileOrUnknownArguments) {
  const std::wstring file = Quoted(setFile_);
  struct Case {
    const char* name;
    std::wstring arguments;
    const char* record;  // teacher.ini in the drill's folder; nullptr for none
  };
  const Case cases[] = {
      {"no number", L"/apply", nullptr},
      {"number past 20", L"/apply 21 " + file, nullptr},
      {"negative number", L"/apply -1 " + file, nullptr},
      {"not a number", L"/apply x " + file, nullptr},
      {"file before number", L"/apply " + file + L" 3", nullptr},
      {"unknown argument after", L"/apply 3 " + file + L" /quiet", nullptr},
      {"missing file", L"/apply 3 " + Quoted(root_.Dir() + "gone.nam"), nullptr},
      {"empty file name", L"/apply 3 \"\"", nullptr},
      {"a folder", L"/apply 3 " + Quoted(root_.Dir() + kHyouSo), nullptr},
      {"unspellable missing name", L"/apply 3 \"" + Wide(root_.Dir()) + kUnspellable + L".nam\"",
       nullptr},
      {"nothing recorded", L"/apply 3", nullptr},
      {"recorded file missing", L"/apply 3", "gone.nam"},
      {"recorded name empty", L"/apply 3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.record) WriteBytes(drill_ + "teacher.ini", Record(c.record));
    const auto before = Contents(drill_);
    const Outcome outcome = RunToEnd(c.arguments, drill_);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.code, 2u);
    EXPECT_FALSE(outcome.showedWindow);
    EXPECT_EQ(Contents(drill_), before);
    DeleteFileA((drill_ + "teacher.ini").c_str());
  }
}

TEST_F(ApplyCommandTest, SeveralCopiesApplyFromOneSetFileAtOnceIntoFoldersOfTheirOwn) {
  constexpr int kCopies = 8;
  std::vector<std::string> folders;
  std::vector<std::unique_ptr<Process>> runs;
  for (int i = 0; i < kCopies; ++i) {
    folders.push_back(root_.Dir() + "PC" + std::to_string(i + 1) + " " + kHardNames[i].bytes +
                      "\\");
    ASSERT_TRUE(CreateDirectoryA(folders.back().c_str(), nullptr)) << folders.back();
    for (const char* name : kAppliedNames) {
      WriteBytes(folders.back() + name, "yesterday's " + std::string(name));
    }
  }
  for (const std::string& folder : folders) {
    runs.push_back(std::make_unique<Process>(Exe(), folder, L"/apply 3 " + Quoted(setFile_)));
  }
  const std::vector<Outcome> outcomes = AwaitAll(runs);
  for (int i = 0; i < kCopies; ++i) {
    SCOPED_TRACE(kHardNames[i].label);
    ASSERT_TRUE(outcomes[i].ended);
    EXPECT_EQ(outcomes[i].code, 0u);
    EXPECT_FALSE(outcomes[i].showedWindow);
    ExpectApplied(folders[i], {true, true, true, true, true});
    EXPECT_EQ(FilesIn(folders[i]).size(), 5u);
  }
  EXPECT_EQ(ReadBytes(setFile_), SetFileBytes());
}

// Which set the drill folder holds whole: 3, 0 (the template), or -1 for a
// mix or anything else.
int WholeSetIn(const std::string& folder, const std::array<std::string, 5>& set3) {
  bool three = true, zero = true;
  for (int i = 0; i < 5; ++i) {
    const std::string bytes = ReadBytes(folder + kAppliedNames[i]);
    three = three && bytes == set3[i];
    zero = zero && bytes == set3[4 - i];
  }
  return three ? 3 : zero ? 0 : -1;
}

// Two applies into one folder at once (a logon script run twice): the second
// waits for the first, so the folder holds one whole set, and each says it
// applied its own.
TEST_F(ApplyCommandTest, TwoAppliesAtOnceLeaveOneWholeSet) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    WriteFiles();
    std::vector<std::unique_ptr<Process>> runs;
    runs.push_back(std::make_unique<Process>(Exe(), drill_, L"/apply 3 " + Quoted(setFile_)));
    runs.push_back(std::make_unique<Process>(Exe(), drill_, L"/apply 0 " + Quoted(setFile_)));
    const std::vector<Outcome> outcomes = AwaitAll(runs);
    for (const Outcome& outcome : outcomes) {
      ASSERT_TRUE(outcome.ended);
      EXPECT_EQ(outcome.code, 0u);
    }
    EXPECT_NE(WholeSetIn(drill_, set3_), -1) << "the two sets were mixed";
    EXPECT_EQ(FilesIn(drill_).size(), 5u);
  }
}

// An apply whose read of a source waits on a share holds the folder: a second
// one meanwhile waits for it, then applies its whole set.
TEST_F(ApplyCommandTest, AnApplyWaitsForTheOneThatHoldsTheFolder) {
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  sources_[1] = disk.Held(name, "stereo.mp3");
  WriteBytes(setFile_, SetFileBytes());
  const int readingBefore = disk.State().reading;
  std::vector<std::unique_ptr<Process>> first, second;
  first.push_back(std::make_unique<Process>(Exe(), drill_, L"/apply 3 " + Quoted(setFile_)));
  const bool held = BlockingDisk::WaitUntil([&] { return disk.State().reading > readingBefore; });
  second.push_back(std::make_unique<Process>(Exe(), drill_, L"/apply 0 " + Quoted(setFile_)));
  // Not ended within 10 s: it waits, as it should, for the first.
  const bool secondEndedFirst = BlockingDisk::WaitUntil([&] { return !second[0]->Running(); });
  disk.Release(name);
  const Outcome firstOutcome = AwaitAll(first).front();
  const Outcome secondOutcome = AwaitAll(second).front();
  ASSERT_TRUE(held) << "the first apply never read its source";
  EXPECT_FALSE(secondEndedFirst) << "the second apply did not wait for the first";
  ASSERT_TRUE(firstOutcome.ended);
  ASSERT_TRUE(secondOutcome.ended);
  EXPECT_EQ(firstOutcome.code, 0u);
  EXPECT_EQ(secondOutcome.code, 0u);
  EXPECT_EQ(WholeSetIn(drill_, set3_), 0) << "the second apply's set is not the one in effect";
  EXPECT_EQ(FilesIn(drill_).size(), 5u);
}

// A read error part-way is what the window shows in an error box: here it is
// exit code 2 with no box, and nothing is applied.
TEST_F(ApplyCommandTest, AReadErrorPartWayGivesTwoAndNoBox) {
  BrokenPipeFile broken("apply", SetFileBytes().substr(0, 200));
  ASSERT_TRUE(broken.Ready());
  const auto before = Contents(drill_);
  const Outcome outcome = RunToEnd(L"/apply 3 " + Quoted(broken.Name()), drill_);
  ASSERT_TRUE(outcome.ended) << "a box may be waiting for an answer";
  EXPECT_EQ(outcome.code, 2u);
  EXPECT_FALSE(outcome.showedWindow);
  EXPECT_EQ(Contents(drill_), before);
}

// A fault that nothing catches ends the run at once with no box: while the
// set file opens, or while the rows' new files are made, nothing was done
// (2): none is put in place before all are made. Each run waits on the disk
// out of reach while the fault comes.
TEST_F(ApplyCommandTest, AFaultGivesTwoAndNoBoxBeforeAnyRowIsInPlace) {
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  struct Case {
    const char* name;
    bool whileApplying;
    DWORD code;
    std::array<bool, 5> applied;
  };
  const Case cases[] = {
      {"while the set file opens", false, 2, {false, false, false, false, false}},
      {"while the last row's source is looked up", true, 2, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFiles();
    const std::string name = std::to_string(c.whileApplying) + disk.NewBlockedName();
    std::string setFile = disk.Blocked(name);
    if (c.whileApplying) {
      sources_[4] = disk.Blocked(name);
      WriteBytes(setFile_, SetFileBytes());
      setFile = setFile_;
    }
    const ULONGLONG start = GetTickCount64();
    std::vector<std::unique_ptr<Process>> runs;
    runs.push_back(std::make_unique<Process>(Exe(), drill_, L"/apply 3 " + Quoted(setFile)));
    const bool waited = BlockingDisk::WaitUntil([&] { return disk.State().waiting == 1; });
    const bool faulted = waited && FaultIn(runs.front()->Id());
    const Outcome outcome = AwaitAll(runs).front();
    const ULONGLONG took = GetTickCount64() - start;
    disk.Release(name);
    ASSERT_TRUE(waited) << "the run never waited on the disk";
    ASSERT_TRUE(faulted) << GetLastError();
    ASSERT_TRUE(outcome.ended) << "a box may be waiting for an answer";
    EXPECT_LT(took, 9000u) << "ended by the open's limit, not by the fault";
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_FALSE(outcome.showedWindow);
    ExpectApplied(drill_, c.applied);
    EXPECT_EQ(FilesIn(drill_).size(), 5u);
  }
}

// A logon script must not hang on a server out of reach: the open gives up
// after its limit (ten seconds) and nothing is done.
TEST_F(ApplyCommandTest, GivesUpOnASetFileWhoseOpenWaitsAndDoesNothing) {
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  const auto before = Contents(drill_);
  const ULONGLONG start = GetTickCount64();
  std::vector<std::unique_ptr<Process>> runs;
  runs.push_back(
      std::make_unique<Process>(Exe(), drill_, L"/apply 3 " + Quoted(disk.Blocked(name))));
  // Seen while the run lasts: once it has ended, the look-up of a process
  // that is gone may or may not still count as waiting.
  const bool waited = BlockingDisk::WaitUntil([&] { return disk.State().waiting == 1; });
  const Outcome outcome = AwaitAll(runs).front();
  const ULONGLONG took = GetTickCount64() - start;
  disk.Release(name);
  ASSERT_TRUE(outcome.ended) << "still waiting after " << took << " ms";
  EXPECT_EQ(outcome.code, 2u);
  EXPECT_FALSE(outcome.showedWindow);
  EXPECT_TRUE(waited) << "the open never waited on the disk";
  EXPECT_GE(took, 9000u) << "gave up before its limit";
  EXPECT_EQ(Contents(drill_), before);
}

// A logon script must not hang on a share that answers the open and then
// stalls: the whole run ends within its limit, and the drill folder is as it
// was (no row put in place, no file of the run's left).
TEST_F(ApplyCommandTest, GivesUpWithinItsLimitOnASourceWhoseReadWaitsAndChangesNothing) {
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  sources_[1] = disk.Held(name, "stereo.mp3");
  WriteBytes(setFile_, SetFileBytes());
  const auto before = Contents(drill_);
  const int readingBefore = disk.State().reading;
  std::vector<std::unique_ptr<Process>> runs;
  runs.push_back(
      std::make_unique<Process>(Exe(), drill_, L"/apply 3 " + Quoted(setFile_) + L" /limit 3"));
  const bool waited = BlockingDisk::WaitUntil([&] { return disk.State().reading > readingBefore; });
  const Outcome outcome = AwaitAll(runs).front();
  disk.Release(name);
  EXPECT_TRUE(waited) << "the read never waited on the disk";
  ASSERT_TRUE(outcome.ended) << "the run did not end within its limit";
  EXPECT_EQ(outcome.code, 2u);
  EXPECT_FALSE(outcome.showedWindow);
  EXPECT_EQ(Contents(drill_), before);
}

// While another efxtune holds the drill folder throughout, a run waits for it
// within its limit, then does nothing.
TEST_F(ApplyCommandTest, GivesUpWithinItsLimitWhileAnotherHoldsTheFolder) {
  HANDLE lock =
      CreateFileA((drill_ + "efxtune.lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const auto before = Contents(drill_);
  const Outcome outcome = RunToEnd(L"/apply 3 " + Quoted(setFile_) + L" /limit 2", drill_);
  const auto after = Contents(drill_);
  CloseHandle(lock);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.code, 2u);
  EXPECT_EQ(after, before);
  EXPECT_EQ(FilesIn(drill_).size(), 5u) << "the lock stayed";
}

// A set that names no file has nothing to apply: nothing is done.
TEST_F(ApplyCommandTest, GivesTwoForASetThatNamesNoFile) {
  std::string emptyRows = "template\r\n\r\n\r\n\r\n\r\n\r\n";
  for (int set = 1; set <= 20; ++set) {
    const Fields fields = set == 3 ? Fields{"three", "", "", "", "", ""} : SetOne(set);
    for (const std::string& field : fields) emptyRows += field + "\r\n";
  }
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string emptyLines;
  for (int line = 0; line < 126; ++line) emptyLines += "\r\n";
  const Case cases[] = {
      {"empty file", ""},
      {"five empty rows", emptyRows},
      {"126 empty lines", emptyLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(setFile_, c.bytes);
    const auto before = Contents(drill_);
    const Outcome outcome = RunToEnd(L"/apply 3 " + Quoted(setFile_), drill_);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.code, 2u);
    EXPECT_FALSE(outcome.showedWindow);
    EXPECT_EQ(Contents(drill_), before);
  }
}

// A teacher opens her set file in Notepad, changes nothing and saves it in
// one of its encodings: every row still applies.
class NotepadApplyTest : public CommandLineTest,
                         public ::testing::WithParamInterface<NotepadSave> {};

TEST_P(NotepadApplyTest, AppliesEveryRowOfASetFileNotepadSaved) {
  WriteBytes(setFile_, SavedAs(GetParam().encoding, Wide(SetFileBytes())));
  const Outcome outcome = RunToEnd(L"/apply 3 " + Quoted(setFile_), drill_);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.code, 0u);
  EXPECT_FALSE(outcome.showedWindow);
  ExpectApplied(drill_, {true, true, true, true, true});
  EXPECT_EQ(FilesIn(drill_).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Saves, NotepadApplyTest, ::testing::ValuesIn(kNotepadSaves),
                         NotepadSaveLabel);

// A row whose name code page 932 cannot spell fails as a missing file does;
// "¥" never becomes "\", and a name with a short form applies by it.
TEST_F(ApplyCommandTest, AUnicodeNameWithNoSpellingKeepsItsRowsOldFile) {
  const std::wstring hangul = Wide(media_) + L"\xd55c\xae00.wav";
  ASSERT_TRUE(CopyFileW(Wide(sources_[3]).c_str(), hangul.c_str(), FALSE));
  std::wstring text = Wide(SetFileBytes());
  const std::wstring yen = Wide(media_).substr(0, Wide(media_).size() - 1) + L"\x00a5" +
                           Wide(sources_[1]).substr(Wide(media_).size());
  text.replace(text.find(Wide(sources_[1])), Wide(sources_[1]).size(), yen);
  text.replace(text.find(Wide(sources_[3])), Wide(sources_[3]).size(), hangul);
  WriteBytes(setFile_, SavedAs(TextEncoding::Utf8Mark, text));
  const Outcome outcome = RunToEnd(L"/apply 3 " + Quoted(setFile_), drill_);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.code, 1u);
  ExpectApplied(drill_, {true, false, true, true, true});
}

// 🐱.wav and 🐶.wav both read "??.wav" in code page 932: each set applies its own.
TEST_F(ApplyCommandTest, TwoNamesCodePage932CannotSpellApplyEachItsOwnFile) {
  const std::wstring cat = Wide(media_) + L"\U0001F431.wav";
  const std::wstring dog = Wide(media_) + L"\U0001F436.wav";
  const std::string dogBytes = WaveBytes(250);
  ASSERT_TRUE(CopyFileW(Wide(sources_[1]).c_str(), cat.c_str(), FALSE));
  ASSERT_TRUE(WriteBytesW(dog, dogBytes));
  std::wstring text;
  const std::wstring all = Wide(SetFileBytes());
  std::size_t start = 0;
  for (int line = 0; line < kSetFileLines; ++line) {
    const std::size_t end = all.find(L"\r\n", start);
    const int set = line / kFieldCount;
    const bool sound = line % kFieldCount == static_cast<int>(Field::CorrectSound);
    text += sound && set == 3 ? cat : sound && set == 4 ? dog : all.substr(start, end - start);
    text += L"\r\n";
    start = end + 2;
  }
  WriteBytes(setFile_, SavedAs(TextEncoding::Utf8, text));
  Outcome outcome = RunToEnd(L"/apply 3 " + Quoted(setFile_), drill_);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.code, 0u);
  ExpectApplied(drill_, {true, true, true, true, true});
  outcome = RunToEnd(L"/apply 4 " + Quoted(setFile_), drill_);
  ASSERT_TRUE(outcome.ended);
  EXPECT_TRUE(ReadBytes(drill_ + "maru1.wav") == dogBytes);
}

// A Shift-JIS set file that names them: none is taken for UTF-8. Nothing
// else in the file is beyond ASCII, so that the name alone decides.
class ShiftJisApplyTest : public CommandLineTest, public ::testing::WithParamInterface<HardName> {};

TEST_P(ShiftJisApplyTest, AppliesTheFilesAsTheyAreSpelled) {
  const std::string name = GetParam().bytes;
  const std::string folder = root_.Dir() + "in " + name + "\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string paths[5] = {folder + name + ".bmp", root_.Dir() + name + " 1.wav",
                                folder + "a" + name + ".bmp", name + ".wav",
                                folder + name + " " + name + ".bmp"};
  std::string bytes = "\r\n\r\n\r\n\r\n\r\n\r\n";
  bytes += name + "\r\n";
  for (int i = 0; i < 5; ++i) {
    const bool relative = paths[i].find(':') == std::string::npos;
    WriteBytes(relative ? drill_ + paths[i] : paths[i], set3_[i]);
    bytes += paths[i] + "\r\n";
  }
  WriteBytes(setFile_, bytes);
  const Outcome outcome = RunToEnd(L"/apply 1 " + Quoted(setFile_), drill_);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.code, 0u);
  ExpectApplied(drill_, {true, true, true, true, true});
}

INSTANTIATE_TEST_SUITE_P(HardNames, ShiftJisApplyTest, ::testing::ValuesIn(kHardNames),
                         HardNameLabel);
INSTANTIATE_TEST_SUITE_P(Utf8Lookalikes, ShiftJisApplyTest,
                         ::testing::ValuesIn(kUtf8LookalikeNames), HardNameLabel);

// efxtune.exe lies in the drill's folder, as the guide tells teachers to put it.
class OpenOnFileTest : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    ASSERT_TRUE(CopyFileA(Exe().c_str(), drillExe_.c_str(), FALSE)) << GetLastError();
  }
  void TearDown() override { runs_.clear(); }

  RemoteForm1 Start(const std::wstring& arguments, const std::string& folder) {
    runs_.push_back(std::make_unique<Process>(drillExe_, folder, arguments));
    EXPECT_TRUE(runs_.back()->Started()) << "efxtune.exe did not start: " << GetLastError();
    HWND form = runs_.back()->Started()
                    ? WaitForTopWindow(runs_.back()->Id(), nullptr, kForm1Caption)
                    : nullptr;
    EXPECT_NE(form, nullptr) << "no window";
    return RemoteForm1(form);
  }

  Process& Run() { return *runs_.back(); }

  // おしまい, OK, and the process's end.
  void QuitConfirmed(const RemoteForm1& form) {
    Press(form.Button1);
    MessageBoxView question = WaitForMessageBox(Run().Id(), L"警告");
    ASSERT_NE(question.box, nullptr);
    Press(ChildWithText(question.box, L"Button", L"OK"));
    DWORD code = 1;
    ASSERT_TRUE(Run().WaitForExit(code));
    EXPECT_EQ(code, 0u);
  }

  const std::string drillExe_ = drill_ + "efxtune.exe";

  // teacher.ini names another set file, whose set 1 is called "other".
  std::string RecordAnotherFile() {
    const std::string other = root_.Dir() + "other.nam";
    std::string bytes;
    for (int line = 0; line < 126; ++line)
      bytes += (line == 6 ? "other" : "") + std::string("\r\n");
    WriteBytes(other, bytes);
    const std::string record = Record(other);
    WriteBytes(drill_ + "teacher.ini", record);
    return record;
  }

  std::vector<std::unique_ptr<Process>> runs_;
};

TEST_F(OpenOnFileTest, OpensOnTheNamedFileAndTeacherIniWaitsForAQuit) {
  const std::string record = RecordAnotherFile();
  RemoteForm1 form = Start(Quoted(setFile_), drill_);
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile_)) << AnsiText(form.Edit1);
  EXPECT_EQ(form.FieldTexts(), SetOne(1));
  EXPECT_EQ(AnsiText(form.SpinEdit1), "1");
  EXPECT_EQ(ReadBytes(drill_ + "teacher.ini"), record);

  PostMessageW(form.form, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(Run().WaitForExit(code));
  EXPECT_EQ(ReadBytes(drill_ + "teacher.ini"), record) << "closing otherwise records nothing";

  RemoteForm1 again = Start(Quoted(setFile_), drill_);
  ASSERT_TRUE(WaitForAnsiText(again.Edit1, setFile_)) << AnsiText(again.Edit1);
  Press(again.Button1);
  MessageBoxView question = WaitForMessageBox(Run().Id(), L"警告");
  ASSERT_NE(question.box, nullptr);
  Press(ChildWithText(question.box, L"Button", L"OK"));
  ASSERT_TRUE(Run().WaitForExit(code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ReadBytes(drill_ + "teacher.ini"), Record(setFile_));
}

// Started elsewhere, as Explorer starts a program on a document: the window
// opened on a FILE applies and records beside efxtune.exe; /apply and a start
// with no FILE keep the working folder, which a shortcut or a script sets on
// purpose.
TEST_F(OpenOnFileTest, OnlyTheWindowOnAFileWritesBesideTheProgram) {
  const std::string setFolder = root_.Dir() + kHyouSo + "\\";
  const std::string working = root_.Dir() + Ansi(L"作業 ソ\\");
  ASSERT_TRUE(CreateDirectoryA(working.c_str(), nullptr));
  enum class Launch { WindowOnFile, WindowOnRecord, Apply };
  struct Case {
    const char* name;
    Launch launch;
    std::string folder;   // the working folder
    std::string written;  // where the five files and teacher.ini must land
  };
  const Case cases[] = {
      {"window on FILE", Launch::WindowOnFile, setFolder, drill_},
      {"window on the record", Launch::WindowOnRecord, working, working},
      {"/apply", Launch::Apply, setFolder, setFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFiles();
    for (const char* name : kAppliedNames) DeleteFileA((working + name).c_str());
    DeleteFileA((drill_ + "teacher.ini").c_str());
    WriteBytes(working + "teacher.ini", Record(setFile_));
    const auto otherFolders = [&] {
      std::vector<std::vector<std::pair<std::string, std::string>>> contents;
      for (const std::string& folder : {drill_, setFolder, working}) {
        if (folder != c.written) contents.push_back(Contents(folder));
      }
      return contents;
    };
    const auto before = otherFolders();
    if (c.launch == Launch::Apply) {
      const Outcome outcome = RunToEnd(L"/apply 3 " + Quoted(setFile_), c.folder);
      ASSERT_TRUE(outcome.ended);
      EXPECT_EQ(outcome.code, 0u);
    } else {
      RemoteForm1 form = Start(c.launch == Launch::WindowOnFile ? Quoted(setFile_) : L"", c.folder);
      ASSERT_EQ(form.Missing(), "");
      ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile_)) << AnsiText(form.Edit1);
      ASSERT_TRUE(form.StepSelectorTo(3));
      ClickAt(form.SpeedButton1, {24, 24});
      QuitConfirmed(form);
      EXPECT_EQ(ReadBytes(c.written + "teacher.ini"), Record(setFile_));
    }
    ExpectApplied(c.written, {true, true, true, true, true});
    EXPECT_EQ(otherFolders(), before);
  }
}

// The folder holding efxtune.exe named as the shared table names them: the
// names spread over three folders, nested, each ending in a name whose last
// byte is that of "\\", after which the program's own path is cut.
std::vector<std::vector<HardName>> ProgramFolderNames() {
  std::vector<std::vector<HardName>> rows(3);
  for (std::size_t i = 0; i < std::size(kHardNames); ++i) rows[i % 3].push_back(kHardNames[i]);
  for (std::vector<HardName>& row : rows) {
    auto last = std::find_if(row.rbegin(), row.rend(), [](const HardName& name) {
      return std::string_view(name.bytes).ends_with('\\');
    });
    if (last != row.rend()) std::rotate(std::prev(last.base()), last.base(), row.end());
  }
  return rows;
}

class ProgramFolderHardNameTest : public OpenOnFileTest,
                                  public ::testing::WithParamInterface<std::vector<HardName>> {};

TEST_P(ProgramFolderHardNameTest, TheWindowOnAFileAppliesBesideTheProgram) {
  ASSERT_TRUE(std::string_view(GetParam().back().bytes).ends_with('\\'));
  // Beside the set file's folder, which has one of these names.
  std::string folder = root_.Dir() + "PC\\";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  for (const HardName& name : GetParam()) {
    folder += std::string(name.bytes) + "\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << name.label;
  }
  ASSERT_TRUE(CopyFileA(Exe().c_str(), (folder + "efxtune.exe").c_str(), FALSE));
  const std::string setFolder = root_.Dir() + kHyouSo + "\\";
  const auto before = Contents(setFolder);
  runs_.push_back(std::make_unique<Process>(folder + "efxtune.exe", setFolder, Quoted(setFile_)));
  ASSERT_TRUE(Run().Started()) << GetLastError();
  RemoteForm1 form(WaitForTopWindow(Run().Id(), nullptr, kForm1Caption));
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile_)) << AnsiText(form.Edit1);
  ASSERT_TRUE(form.StepSelectorTo(3));
  ClickAt(form.SpeedButton1, {24, 24});
  QuitConfirmed(form);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(ReadBytes(folder + kAppliedNames[i]) == set3_[i]) << kAppliedNames[i];
  }
  EXPECT_EQ(ReadBytes(folder + "teacher.ini"), Record(setFile_));
  EXPECT_EQ(Contents(setFolder), before);
}

INSTANTIATE_TEST_SUITE_P(Names, ProgramFolderHardNameTest,
                         ::testing::ValuesIn(ProgramFolderNames()), [](const auto& info) {
                           return std::string("EndsIn") + info.param.back().label;
                         });

// A FILE whose open timed out (a share waking up) is what a confirmed quit
// records, beside the program: the next start opens it.
TEST_F(OpenOnFileTest, AQuitRecordsAFileWhoseOpenTimedOut) {
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = disk.NewBlockedName();
  RemoteForm1 form = Start(Quoted(disk.Blocked(name)), root_.Path());
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, "no file")) << AnsiText(form.Edit1);
  disk.Release(name);
  QuitConfirmed(form);
  EXPECT_EQ(ReadBytes(drill_ + "teacher.ini"), Record(disk.Blocked(name)));
}

TEST_F(OpenOnFileTest, TakesARelativeFileAgainstTheWorkingFolder) {
  RemoteForm1 form = Start(Quoted(setFileName_), root_.Path());
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile_)) << AnsiText(form.Edit1);
  EXPECT_EQ(form.FieldTexts(), SetOne(1));
}

// A name that cannot be had is "no file", never the recorded file.
TEST_F(OpenOnFileTest, ShowsNoFileAndTheDefaultsForANameThatCannotBeRead) {
  const std::string record = RecordAnotherFile();
  const std::wstring cases[] = {
      Quoted(root_.Dir() + "gone.nam"),
      L"\"" + Wide(root_.Dir()) + kUnspellable + L".nam\"",
      L"\"\"",
  };
  for (const std::wstring& arguments : cases) {
    SCOPED_TRACE(Ansi(arguments));
    RemoteForm1 form = Start(arguments, drill_);
    ASSERT_EQ(form.Missing(), "");
    ASSERT_TRUE(WaitForAnsiText(form.Edit1, "no file")) << AnsiText(form.Edit1);
    EXPECT_EQ(form.FieldTexts(), kDefaultSet);
    PostMessageW(form.form, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(Run().WaitForExit(code));
    EXPECT_EQ(ReadBytes(drill_ + "teacher.ini"), record);
  }
}

// A set file Notepad saved as UTF-16 shows as the Shift-JIS one does.
TEST_F(OpenOnFileTest, ShowsASetFileNotepadSavedAsUtf16) {
  WriteBytes(setFile_, SavedAs(TextEncoding::Utf16LeMark, Wide(SetFileBytes())));
  RemoteForm1 form = Start(Quoted(setFile_), drill_);
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile_)) << AnsiText(form.Edit1);
  EXPECT_EQ(form.FieldTexts(), SetOne(1));
}

// The short name stands in where the code page cannot spell the long one.
TEST_F(OpenOnFileTest, LoadsAnUnspellableNameByItsShortForm) {
  const std::wstring name = Wide(root_.Dir()) + kUnspellable + L" 4.nam";
  ASSERT_TRUE(CopyFileW(Wide(setFile_).c_str(), name.c_str(), TRUE));
  RemoteForm1 form = Start(L"\"" + name + L"\"", drill_);
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitUntil([&] { return form.FieldTexts() == SetOne(1); }));
  const std::string shown = AnsiText(form.Edit1);
  EXPECT_EQ(shown.find('?'), std::string::npos) << shown;
  EXPECT_EQ(GetFileAttributesA(shown.c_str()), GetFileAttributesW(name.c_str())) << shown;
}

}  // namespace
}  // namespace efx::test
