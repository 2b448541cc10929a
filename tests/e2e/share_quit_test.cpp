// A quit while efxtune.exe waits for a share that stopped answering, driven
// from outside: おしまい and its OK, or the caption's close, end the wait and
// then the process, while the read still waits; a confirmed quit records the
// file the teacher had.
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "support/ansi_wide.h"
#include "support/blocking_disk.h"
#include "support/build_dir.h"
#include "support/scratch_folder.h"

namespace efx::test {
namespace {

using namespace remote;

constexpr wchar_t kQuitCaption[] = L"警告";

enum class How { StartRecord, StartNamed, LoadButton, Apply, PackSave };  // Apply: the folder held
enum class Close { QuitButton, Caption };

struct QuitCase {
  const char* name;
  How how;
  const char* heldFile;
  Close close;
};

class ShareQuitTest : public ::testing::TestWithParam<QuitCase> {
 protected:
  ScratchFolder start_;
};

TEST_P(ShareQuitTest, AQuitDuringTheWaitEndsTheProcess) {
  const QuitCase& c = GetParam();
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  const std::string name = std::string("quit.") + c.name + "." +
                           std::to_string(GetCurrentProcessId()) + "." +
                           std::to_string(GetTickCount64());
  const std::string held = disk.Held(name, c.heldFile);
  const std::string mine = start_.Dir() + "mine.nam";
  WriteBytes(mine, "mine\r\n");
  WriteBytes(start_.Dir() + "teacher.ini",
             "[TEACHERFILE]\r\nteachername=" + (c.how == How::StartRecord ? held : mine) + "\r\n");
  const int readingBefore = disk.State().reading;
  HANDLE lock = INVALID_HANDLE_VALUE;
  if (c.how == How::Apply) {
    lock = CreateFileA((start_.Dir() + "efxtune.lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE,
                       nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  }

  std::unique_ptr<Process> run =
      c.how == How::StartNamed
          ? std::make_unique<Process>(InBuildDir("efxtune.exe"), start_.Path(),
                                      L"\"" + Wide(held) + L"\"")
          : std::make_unique<Process>(InBuildDir("efxtune.exe"), start_.Path());
  ASSERT_TRUE(run->Started());
  HWND window = WaitForTopWindow(run->Id(), nullptr, kForm1Caption);
  ASSERT_NE(window, nullptr);
  RemoteForm1 form(window);
  ASSERT_EQ(form.Missing(), "");
  if (c.how == How::LoadButton) {
    Press(form.Button4);
    HWND dialog = WaitForFileDialog(run->Id());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ChooseFile(dialog, Wide(held)));
  }
  if (c.how == How::Apply) PressKey(form.form, VK_F5);
  if (c.how == How::PackSave) {
    // Set 1's correct-answer sound is the held file; the pack goes beside the record.
    Paste(form.fieldBoxes[2], Wide(held));
    ASSERT_TRUE(WaitForAnsiText(form.fieldBoxes[2], held));
    Press(form.Button10);
    HWND dialog = WaitForFileDialog(run->Id());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ChooseFile(dialog, Wide(start_.Dir() + "room.zip")));
  }
  ASSERT_NE(WaitForTopWindow(run->Id(), L"EfxProgress", nullptr), nullptr) << "no wait shown";
  // Released only once the process has ended: it ends with the read waiting.
  if (c.how != How::Apply) {
    ASSERT_GT(disk.State().reading, readingBefore) << "the read did not wait";
  }

  if (c.close == Close::QuitButton) {
    Press(form.Button1);
    MessageBoxView question = WaitForMessageBox(run->Id(), kQuitCaption);
    ASSERT_NE(question.box, nullptr) << "no quit question";
    Press(ChildWithText(question.box, L"Button", L"OK"));
    if (c.how == How::PackSave) {
      // The set was edited: the save question follows.
      MessageBoxView save = WaitForMessageBox(run->Id(), L"保存の確認");
      ASSERT_NE(save.box, nullptr) << "no save question";
      Press(ChildWithText(save.box, L"Button", L"保存しない"));
    }
  } else {
    PostMessageW(form.form, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  DWORD code = 1;
  const bool ended = run->WaitForExit(code);
  disk.Release(name);
  if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);

  ASSERT_TRUE(ended) << "the process did not end";
  EXPECT_EQ(code, 0u);
  // Neither the pack nor its unfinished file.
  WIN32_FIND_DATAA found;
  HANDLE left = FindFirstFileA((start_.Dir() + "*.*").c_str(), &found);
  std::string names;
  for (bool more = left != INVALID_HANDLE_VALUE; more; more = FindNextFileA(left, &found)) {
    if (found.cFileName[0] != '.') names += std::string(found.cFileName) + " ";
  }
  if (left != INVALID_HANDLE_VALUE) FindClose(left);
  EXPECT_EQ(names, "mine.nam teacher.ini ") << "files left in the start folder";
  if (c.close == Close::QuitButton) {
    // The file the window had: the start's own, kept though not read.
    const std::string recorded =
        c.how == How::StartRecord || c.how == How::StartNamed ? held : mine;
    char value[1024] = {};
    GetPrivateProfileStringA("TEACHERFILE", "teachername", "", value, sizeof value,
                             (start_.Dir() + "teacher.ini").c_str());
    EXPECT_EQ(std::string(value), recorded);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ShareQuitTest,
    ::testing::Values(
        QuitCase{"RecordSetFileQuit", How::StartRecord, "teacher.nam", Close::QuitButton},
        QuitCase{"RecordPackCaption", How::StartRecord, "explorer.zip", Close::Caption},
        // Named on the command line, the record would be the program folder's.
        QuitCase{"NamedPackCaption", How::StartNamed, "explorer.zip", Close::Caption},
        QuitCase{"LoadButtonQuit", How::LoadButton, "teacher.nam", Close::QuitButton},
        QuitCase{"LoadButtonCaption", How::LoadButton, "explorer.zip", Close::Caption},
        QuitCase{"ApplyQuit", How::Apply, "", Close::QuitButton},
        QuitCase{"PackSaveQuit", How::PackSave, "voice.m4a", Close::QuitButton}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace efx::test
