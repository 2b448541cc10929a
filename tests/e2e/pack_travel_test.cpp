// A set that travels, on the real exe: a pack saved in the window on one PC
// applies on another, where the teacher's files are gone and the drill sits
// in another folder, in the window, opened on the pack and by /apply; a zip
// Explorer made does the same; hostile and damaged zips write nothing
// outside the folder they are unpacked into.
#include <windows.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/media_fixtures.h"
#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "support/ansi_wide.h"
#include "support/full_disk.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"
#include "support/zip_bytes.h"

namespace efx::test {
namespace {

using namespace remote;

constexpr wchar_t kTitle[] = L"計算練習効果変更";
constexpr wchar_t kQuitCaption[] = L"警告";
const char* const kAppliedNames[5] = {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav",
                                      "mascot.bmp"};

std::string Exe() {
  return InBuildDir("efxtune.exe");
}

// Opened on a file, the window writes beside efxtune.exe: a teacher keeps it
// in the drill's folder.
std::string ExeIn(const std::string& folder) {
  const std::string exe = folder + "efxtune.exe";
  EXPECT_TRUE(CopyFileA(Exe().c_str(), exe.c_str(), FALSE)) << GetLastError();
  return exe;
}

std::wstring Quoted(const std::string& ansiPath) {
  return L"\"" + Wide(ansiPath) + L"\"";
}

std::vector<std::pair<std::string, std::string>> Contents(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : FilesIn(folder))
    files.emplace_back(name, ReadBytes(folder + name));
  return files;
}

// Every file below a folder whose name is name, any case.
int CountNamed(const std::string& folder, const std::string& name) {
  int found = 0;
  for (const std::string& entry : FilesIn(folder)) {
    const std::string path = PathInFolder(folder, entry);
    if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
      found += CountNamed(path, name);
    } else if (lstrcmpiA(entry.c_str(), name.c_str()) == 0) {
      ++found;
    }
  }
  return found;
}

// The folders /apply makes in the temporary folder.
int TemporaryFolders() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  int count = 0;
  for (const std::string& name : FilesIn(Ansi(temp))) {
    const std::string path = Ansi(temp) + name;
    if (name.rfind("efx", 0) == 0 &&
        (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
      ++count;
    }
  }
  return count;
}

struct RunResult {
  bool ended = false;
  DWORD code = 0;
};

RunResult ApplyRun(const std::wstring& arguments, const std::string& folder) {
  Process run(Exe(), folder, arguments);
  RunResult result;
  EXPECT_TRUE(run.Started());
  result.ended = run.Started() && run.WaitForExit(result.code);
  EXPECT_EQ(FindTopWindow(run.Id(), nullptr, nullptr), nullptr);
  return result;
}

// The teacher's PC (her pictures and sounds, her set file, her drill) and
// another PC (its drill in a folder of another name, its own per-user
// folder), in one scratch folder.
class PackTravelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u);
    for (const std::string& folder : {teacherPc_, media_, teacherDrill_, otherPc_, otherDrill_}) {
      ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    }
    // Short, as a user's own is: applied files lie within 200 bytes.
    ASSERT_TRUE(CreateDirectoryA(appData_.c_str(), nullptr));
    SetEnvironmentVariableA("LOCALAPPDATA", appData_.c_str());
    const std::string names[5] = {Ansi(L"ねこ 表.bmp"), Ansi(L"正解 ソフト.wav"), "batu.bmp",
                                  Ansi(L"能力.wav"), Ansi(L"予定表\\mascot.bmp")};
    CreateDirectoryA((media_ + Ansi(L"予定表")).c_str(), nullptr);
    contents_ = {BitmapBytes(8, 6), WaveBytes(300), BitmapBytes(5, 7), WaveBytes(200),
                 BitmapBytes(6, 6)};
    std::string setFile =
        "template\r\nseikai.bmp\r\nseikai.wav\r\nmachigai.bmp\r\n"
        "machigai.wav\r\nmascotd.bmp\r\n";
    for (int set = 1; set <= 20; ++set) {
      setFile += "set " + std::to_string(set) + "\r\n";
      for (int row = 0; row < 5; ++row) {
        if (set == 3) {
          WriteBytes(media_ + names[row], contents_[row]);
          setFile += media_ + names[row] + "\r\n";
        } else if (set == 4 && row == 1) {
          setFile += media_ + "gone.wav\r\n";
        } else {
          setFile += std::string(row % 2 ? "seikai.wav" : "seikai.bmp") + "\r\n";
        }
      }
    }
    WriteBytes(setFile_, setFile);
    for (const std::string& drill : {teacherDrill_, otherDrill_}) {
      for (const char* name :
           {"seikai.bmp", "seikai.wav", "machigai.bmp", "machigai.wav", "mascotd.bmp"}) {
        WriteBytes(drill + name, "the drill's own");
      }
    }
    YesterdaysFiles();
  }
  void TearDown() override {
    SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
    RemoveTree(appData_);
  }

  void YesterdaysFiles() {
    for (const char* name : kAppliedNames) {
      WriteBytes(otherDrill_ + name, "yesterday's " + std::string(name));
    }
  }

  // Rows are applied side by side: whichever is written last, the window is
  // done only when all five are.
  bool WaitUntilApplied(const std::array<std::string, 5>& expected) const {
    return WaitUntil([&] {
      for (int row = 0; row < 5; ++row) {
        if (ReadBytes(otherDrill_ + kAppliedNames[row]) != expected[row]) return false;
      }
      return true;
    });
  }

  void ExpectApplied(const std::array<std::string, 5>& expected) {
    for (int row = 0; row < 5; ++row) {
      EXPECT_TRUE(ReadBytes(otherDrill_ + kAppliedNames[row]) == expected[row])
          << kAppliedNames[row] << " is not the set's file";
    }
  }

  // The teacher saves her set as a pack in the window, choosing the pack's
  // type (the fourth, after every kind and the two of a set file) and typing
  // a name without an extension.
  void SaveThePackOnTheTeachersPc() {
    Process run(ExeIn(teacherDrill_), teacherDrill_, Quoted(setFile_));
    HWND window = WaitForTopWindow(run.Id(), nullptr, kForm1Caption);
    ASSERT_NE(window, nullptr);
    RemoteForm1 form(window);
    ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile_));
    Press(form.Button10);
    HWND dialog = WaitForFileDialog(run.Id());
    ASSERT_NE(dialog, nullptr);
    HWND types = GetDlgItem(dialog, cmb1);
    ASSERT_EQ(SendMessageW(types, CB_GETCOUNT, 0, 0), 4);
    wchar_t packType[64] = {};
    SendMessageW(types, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(packType));
    EXPECT_EQ(std::wstring(packType), L"セットファイルと絵・音(*.zip)");
    SendMessageW(types, CB_SETCURSEL, 3, 0);
    for (WORD notification : {CBN_SELCHANGE, CBN_SELENDOK}) {
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification),
                   reinterpret_cast<LPARAM>(types));
    }
    ASSERT_TRUE(ChooseFile(dialog, Wide(pack_.substr(0, pack_.size() - 4))));
    // The one row whose file is gone is named after the save.
    const MessageBoxView leftOut = WaitForMessageBox(run.Id(), kTitle);
    std::string shown;
    for (const std::string& name : FilesIn(root_.Dir())) shown += name + "; ";
    ASSERT_NE(leftOut.box, nullptr) << AnsiText(form.Edit1) << " | " << shown;
    EXPECT_NE(leftOut.text.find(L"セット4 正解音: " + Wide(media_) + L"gone.wav"),
              std::wstring::npos)
        << Ansi(leftOut.text);
    EXPECT_EQ(leftOut.text.find(L"セット3"), std::wstring::npos);
    EXPECT_EQ(leftOut.text.find(L"セット1 "), std::wstring::npos)
        << "the drill's own travel as names";
    Press(ChildWithText(leftOut.box, L"Button", L"OK"));
    EXPECT_TRUE(WaitForAnsiText(form.Edit1, pack_));
    run.Terminate();
  }

  // The teacher's PC is gone: nothing of it is left but the pack.
  void TheTeachersFilesAreGone() {
    RemoveTree(media_);
    RemoveTree(teacherDrill_);
    ASSERT_FALSE(FileExists(setFile_));
  }

  ScratchFolder root_;
  const std::string teacherPc_ = root_.Dir() + Ansi(L"先生のPC\\");
  const std::string media_ = teacherPc_ + Ansi(L"ピクチャ\\");
  const std::string teacherDrill_ = teacherPc_ + Ansi(L"ドリル\\");
  const std::string setFile_ = media_ + Ansi(L"3年 表.nam");
  const std::string otherPc_ = root_.Dir() + Ansi(L"PC室の1台\\");
  const std::string otherDrill_ = otherPc_ + Ansi(L"計算練習 ソフト\\");
  const std::string pack_ = root_.Dir() + Ansi(L"持ち出し 表.zip");
  const std::string appData_ =
      WindowsPath("/tmp/efx-appdata-" + std::to_string(GetCurrentProcessId()));
  std::array<std::string, 5> contents_;
};

TEST_F(PackTravelTest, APackSavedInTheWindowAppliesOnAnotherPcByApplyAndInTheWindow) {
  ASSERT_NO_FATAL_FAILURE(SaveThePackOnTheTeachersPc());
  ASSERT_TRUE(FileExists(pack_));
  TheTeachersFilesAreGone();

  const int temporaryBefore = TemporaryFolders();
  RunResult result = ApplyRun(L"/apply 3 " + Quoted(pack_), otherDrill_);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.code, 0u);
  ExpectApplied(contents_);
  EXPECT_EQ(FilesIn(otherDrill_).size(), 10u) << "a file was left in the drill's folder";
  EXPECT_EQ(TemporaryFolders(), temporaryBefore) << "the temporary folder stayed";

  // efxtune.exe PACK.zip: the window opens on the pack, set 3 applies.
  YesterdaysFiles();
  {
    Process run(ExeIn(otherDrill_), otherDrill_, Quoted(pack_));
    HWND window = WaitForTopWindow(run.Id(), nullptr, kForm1Caption);
    ASSERT_NE(window, nullptr);
    RemoteForm1 form(window);
    ASSERT_TRUE(WaitForAnsiText(form.Edit1, pack_)) << AnsiText(form.Edit1);
    ASSERT_TRUE(form.StepSelectorTo(3));
    EXPECT_EQ(form.FieldTexts()[1].rfind("efxtune_files\\", 0), 0u) << form.FieldTexts()[1];
    ClickAt(form.SpeedButton1, {24, 24});
    EXPECT_TRUE(WaitUntilApplied(contents_));
    ExpectApplied(contents_);
    // A confirmed quit records the pack.
    Press(form.Button1);
    const MessageBoxView question = WaitForMessageBox(run.Id(), kQuitCaption);
    ASSERT_NE(question.box, nullptr);
    Press(ChildWithText(question.box, L"Button", L"OK"));
    DWORD code = 1;
    ASSERT_TRUE(run.WaitForExit(code));
  }
  EXPECT_EQ(ReadBytes(otherDrill_ + "teacher.ini"),
            "[TEACHERFILE]\r\nteachername=" + pack_ + "\r\n");

  // The next start opens the recorded pack; the load button takes one too.
  YesterdaysFiles();
  Process run(Exe(), otherDrill_);
  HWND window = WaitForTopWindow(run.Id(), nullptr, kForm1Caption);
  ASSERT_NE(window, nullptr);
  RemoteForm1 form(window);
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, pack_)) << AnsiText(form.Edit1);
  Press(form.Button3);
  EXPECT_EQ(form.FieldTexts()[1], "seikai.bmp");
  Press(form.Button4);
  HWND dialog = WaitForFileDialog(run.Id());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(ChooseFile(dialog, Wide(pack_)));
  ASSERT_TRUE(form.StepSelectorTo(3));
  EXPECT_EQ(form.FieldTexts()[2].rfind("efxtune_files\\", 0), 0u) << form.FieldTexts()[2];
  ClickAt(form.SpeedButton1, {24, 24});
  EXPECT_TRUE(WaitUntilApplied(contents_)) << AnsiText(form.Edit1) << " " << form.FieldTexts()[5]
                                           << " enabled " << IsWindowEnabled(form.form);
  ExpectApplied(contents_);

  // Saved as a plain set file, the pack's files are kept beside it, and the
  // window says so: the pack's folder goes away.
  const std::string setFile = otherPc_ + Ansi(L"受け取った 表.nam");
  Press(form.Button10);
  dialog = WaitForFileDialog(run.Id());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(ChooseFile(dialog, Wide(setFile)));
  const MessageBoxView kept = WaitForMessageBox(run.Id(), kTitle);
  ASSERT_NE(kept.box, nullptr);
  EXPECT_NE(kept.text.find(L"「受け取った 表_files」にコピーしました"), std::wstring::npos)
      << Ansi(kept.text);
  Press(ChildWithText(kept.box, L"Button", L"OK"));
  EXPECT_TRUE(WaitForAnsiText(form.Edit1, setFile));
  EXPECT_EQ(form.FieldTexts()[2].rfind(Ansi(L"受け取った 表_files\\"), 0), 0u)
      << form.FieldTexts()[2];
  EXPECT_EQ(FilesIn(otherPc_ + Ansi(L"受け取った 表_files")).size(), 5u);
  run.Terminate();
}

// Saving over a pack that holds files now gone asks first, naming the rows
// that pack held; "ｷｬﾝｾﾙ" keeps it byte for byte, "OK" saves.
TEST_F(PackTravelTest, SavingOverAPackWhoseFilesAreGoneAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(SaveThePackOnTheTeachersPc());
  const std::string before = ReadBytes(pack_);
  ASSERT_TRUE(DeleteFileA((media_ + Ansi(L"ねこ 表.bmp")).c_str()));
  Process run(ExeIn(teacherDrill_), teacherDrill_, Quoted(setFile_));
  HWND window = WaitForTopWindow(run.Id(), nullptr, kForm1Caption);
  ASSERT_NE(window, nullptr);
  RemoteForm1 form(window);
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile_));
  for (const wchar_t* answer : {L"ｷｬﾝｾﾙ", L"OK"}) {
    SCOPED_TRACE(Ansi(answer));
    Press(form.Button10);
    HWND dialog = WaitForFileDialog(run.Id());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ChooseFile(dialog, Wide(pack_)));
    const MessageBoxView question = WaitForMessageBox(run.Id(), kTitle);
    ASSERT_NE(question.box, nullptr);
    EXPECT_NE(question.text.find(L"セット3 正解画像: " + Wide(media_) + L"ねこ 表.bmp"),
              std::wstring::npos)
        << Ansi(question.text);
    EXPECT_EQ(question.text.find(L"セット4"), std::wstring::npos) << "never in the pack";
    EXPECT_EQ(ReadBytes(pack_), before) << "replaced before the answer";
    Press(ChildWithText(question.box, L"Button", answer));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question.box); }));
    if (answer[0] == L'O') break;
    EXPECT_TRUE(WaitForAnsiText(form.Edit1, setFile_));
    EXPECT_EQ(ReadBytes(pack_), before);
  }
  const MessageBoxView leftOut = WaitForMessageBox(run.Id(), kTitle);
  ASSERT_NE(leftOut.box, nullptr);
  Press(ChildWithText(leftOut.box, L"Button", L"OK"));
  EXPECT_TRUE(WaitForAnsiText(form.Edit1, pack_));
  EXPECT_NE(ReadBytes(pack_), before);
  run.Terminate();
}

// Two windows on one pack, the second opened after the pack's time changed
// (another pack to it): the first window's files stay, and it still applies
// its set.
TEST_F(PackTravelTest, TwoWindowsOnOnePackEachKeepTheirFiles) {
  ASSERT_NO_FATAL_FAILURE(SaveThePackOnTheTeachersPc());
  TheTeachersFilesAreGone();
  const std::string exe = ExeIn(otherDrill_);
  Process first(exe, otherDrill_, Quoted(pack_));
  HWND firstWindow = WaitForTopWindow(first.Id(), nullptr, kForm1Caption);
  ASSERT_NE(firstWindow, nullptr);
  RemoteForm1 firstForm(firstWindow);
  ASSERT_TRUE(WaitForAnsiText(firstForm.Edit1, pack_)) << AnsiText(firstForm.Edit1);

  HANDLE pack = CreateFileA(pack_.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(pack, INVALID_HANDLE_VALUE);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  now.dwHighDateTime += 1;
  EXPECT_TRUE(SetFileTime(pack, nullptr, nullptr, &now));
  CloseHandle(pack);
  for (const std::string& opened : {pack_, pack_}) {
    Process second(exe, otherDrill_, Quoted(opened));
    HWND secondWindow = WaitForTopWindow(second.Id(), nullptr, kForm1Caption);
    ASSERT_NE(secondWindow, nullptr);
    RemoteForm1 secondForm(secondWindow);
    ASSERT_TRUE(WaitForAnsiText(secondForm.Edit1, pack_)) << AnsiText(secondForm.Edit1);
    second.Terminate();
  }

  YesterdaysFiles();
  ASSERT_TRUE(firstForm.StepSelectorTo(3));
  ClickAt(firstForm.SpeedButton1, {24, 24});
  EXPECT_TRUE(WaitUntilApplied(contents_));
  ExpectApplied(contents_);
  first.Terminate();
}

TEST_F(PackTravelTest, AnExplorerZipOfASetFolderAppliesByApplyAndInTheWindow) {
  const std::string zip = TestMedia("packs\\explorer.zip");
  std::array<std::string, 5> expected;
  for (int row = 0; row < 5; ++row) {
    expected[row] = ReadBytes(TestMedia("packs\\explorer-row" + std::to_string(row) + ".bin"));
  }
  RunResult result = ApplyRun(L"/apply 1 " + Quoted(zip), otherDrill_);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.code, 0u);
  ExpectApplied(expected);

  YesterdaysFiles();
  Process run(ExeIn(otherDrill_), otherDrill_, Quoted(zip));
  HWND window = WaitForTopWindow(run.Id(), nullptr, kForm1Caption);
  ASSERT_NE(window, nullptr);
  RemoteForm1 form(window);
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, zip));
  EXPECT_EQ(form.FieldTexts()[0], "3-2");
  ClickAt(form.SpeedButton1, {24, 24});
  EXPECT_TRUE(WaitUntilApplied(expected));
  ExpectApplied(expected);
  run.Terminate();
}

// Unpacked onto the small disk, full, a pack is refused before anything is
// written: /apply exits 2, the window says why, how much it needs and how
// much is free.
TEST_F(PackTravelTest, APackThatWouldFillTheDiskIsRefusedByApplyAndTheWindow) {
  const char* smallDisk = SmallDisk();
  ASSERT_NE(smallDisk, nullptr) << kNoSmallDisk;
  ScratchFolder small(smallDisk);
  ASSERT_NO_FATAL_FAILURE(FillDiskLeaving(small.Path()));
  char temp[MAX_PATH] = {};
  GetEnvironmentVariableA("TMP", temp, MAX_PATH);
  SetEnvironmentVariableA("TMP", small.Path().c_str());
  SetEnvironmentVariableA("LOCALAPPDATA", small.Path().c_str());
  const std::string zip = TestMedia("packs\\explorer.zip");
  const auto before = Contents(otherDrill_);
  RunResult result = ApplyRun(L"/apply 1 " + Quoted(zip), otherDrill_);
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.code, 2u);
  EXPECT_EQ(Contents(otherDrill_), before);

  Process run(Exe(), otherDrill_, Quoted(zip));
  const MessageBoxView box = WaitForMessageBox(run.Id(), kTitle);
  ASSERT_NE(box.box, nullptr);
  EXPECT_NE(box.text.find(L"ディスクの空き"), std::wstring::npos) << Ansi(box.text);
  EXPECT_NE(box.text.find(L"必要な空き: 1 MB"), std::wstring::npos) << Ansi(box.text);
  EXPECT_NE(box.text.find(L"今の空き: 0 MB"), std::wstring::npos) << Ansi(box.text);
  Press(ChildWithText(box.box, L"Button", L"OK"));
  HWND window = WaitForTopWindow(run.Id(), nullptr, kForm1Caption);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(WaitForAnsiText(RemoteForm1(window).Edit1, "no file"));
  run.Terminate();
  SetEnvironmentVariableA("TMP", temp[0] ? temp : nullptr);
  EXPECT_EQ(FilesIn(small.Path()), (std::vector<std::string>{"efxtune", "filler"}))
      << "no temporary folder";
  DeleteFileA((small.Dir() + "filler").c_str());
  EXPECT_EQ(FilesIn(small.Dir() + "efxtune\\packs"), std::vector<std::string>{});
}

// A pack from someone else whose set 1 names this PC's files by absolute
// paths, in several spellings, and files on a server: /apply takes only the
// file the pack holds, and the teacher's own files stay where they are.
TEST_F(PackTravelTest, AReceivedPacksAbsoluteFieldsReachNothingOfThisPcByApply) {
  const std::string secret = otherPc_ + "secret.bmp";
  const std::string neko = otherPc_ + Ansi(L"ねこ.bmp");
  WriteBytes(secret, "the teacher's own secret");
  WriteBytes(neko, "the teacher's own neko");
  const std::string fields[5] = {secret, "\\\\?\\" + secret, "\\\\attacker\\share\\x.bmp",
                                 "//attacker/share/y.wav", neko};
  std::string setFile = "template\r\n\r\n\r\n\r\n\r\n\r\nreceived\r\n";
  for (const std::string& field : fields) setFile += field + "\r\n";
  const std::string pack = root_.Dir() + "received.zip";
  WriteBytes(pack, ZipOf({{"set.nam", setFile}, {Ansi(L"ねこ.bmp"), "the pack's neko"}}));
  for (const char* name : kAppliedNames) WriteBytes(otherDrill_ + name, "yesterday's");

  RunResult result = ApplyRun(L"/apply 1 " + Quoted(pack), otherDrill_);
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.code, 1u) << "four rows keep their old file";
  EXPECT_EQ(ReadBytes(otherDrill_ + "mascot.bmp"), "the pack's neko");
  for (const char* name : {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav"}) {
    EXPECT_EQ(ReadBytes(otherDrill_ + name), "yesterday's") << name;
  }
  EXPECT_EQ(ReadBytes(secret), "the teacher's own secret");
  EXPECT_EQ(ReadBytes(neko), "the teacher's own neko");
}

// Hostile names open (the set file is sound) but their rows find nothing;
// the others are refused: /apply exits 2 and the window says which. Every
// zip goes through /apply; the window opens one of each kind, as each hostile
// name and each damage is the unpacker's own test.
TEST_F(PackTravelTest, HostileAndDamagedZipsWriteNothingOutsideTheirFolder) {
  struct Case {
    const char* zip;
    DWORD code;
    const wchar_t* box;  // a part of the window's box; nullptr for none
    bool inTheWindow = false;
  };
  const Case cases[] = {
      {"hostile-dotdot.zip", 1, nullptr, true},
      {"hostile-backdotdot.zip", 1, nullptr},
      {"hostile-deepdotdot.zip", 1, nullptr},
      {"hostile-absolute.zip", 1, nullptr},
      {"hostile-drive.zip", 1, nullptr},
      {"hostile-server.zip", 1, nullptr},
      {"hostile-device.zip", 1, nullptr},
      {"hostile-stream.zip", 1, nullptr},
      {"hostile-bomb.zip", 2, L"壊れている", true},
      {"hostile-crc.zip", 2, L"壊れている"},
      {"hostile-setcrc.zip", 2, L"壊れている"},
      {"not-a-zip.zip", 2, L"壊れている", true},
      {"no-set-file.zip", 2, L"入っていない", true},
      {"two-set-files.zip", 2, L"2つ以上", true},
      {"gigabyte.zip", 2, L"大きすぎる", true},
  };
  const int temporaryBefore = TemporaryFolders();
  const auto before = Contents(otherDrill_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zip);
    const std::string zip = TestMedia(std::string("packs\\") + c.zip);
    RunResult result = ApplyRun(L"/apply 1 " + Quoted(zip), otherDrill_);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(Contents(otherDrill_), before);
    if (!c.inTheWindow) continue;

    Process run(Exe(), otherDrill_, Quoted(zip));
    if (c.box) {
      const MessageBoxView box = WaitForMessageBox(run.Id(), kTitle);
      ASSERT_NE(box.box, nullptr);
      EXPECT_NE(box.text.find(c.box), std::wstring::npos) << Ansi(box.text);
      EXPECT_NE(box.text.find(Wide(zip)), std::wstring::npos) << Ansi(box.text);
      Press(ChildWithText(box.box, L"Button", L"OK"));
    }
    HWND window = WaitForTopWindow(run.Id(), nullptr, kForm1Caption);
    ASSERT_NE(window, nullptr);
    RemoteForm1 form(window);
    EXPECT_TRUE(WaitForAnsiText(form.Edit1, c.box ? "no file" : zip)) << AnsiText(form.Edit1);
    run.Terminate();
  }
  EXPECT_EQ(TemporaryFolders(), temporaryBefore);
  EXPECT_EQ(CountNamed(root_.Path(), "evil.bmp"), 0);
  EXPECT_EQ(CountNamed(TestMedia("packs"), "evil.bmp"), 0);
  EXPECT_EQ(CountNamed(appData_, "bomb.bmp"), 0);
  EXPECT_EQ(CountNamed(appData_, "picture.bmp"), 0);
  EXPECT_EQ(CountNamed(appData_, "maru.bmp"), 0);
}

}  // namespace
}  // namespace efx::test
