// efxtune.exe started as a person starts it: a fresh working folder, the
// window found by its caption, its boxes read from outside, then closed.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace efx::test {
namespace {

// Starts the real program and checks it from outside, through window handles, messages and its
// exit code. WaitForWindow polls until the process shows a window, CollectEdit gathers the texts
// of its edit boxes, and the test compares them before posting the close. Exit code and folder are
// checked after waiting for the process.
constexpr wchar_t kCaption[] = L"計算練習の各種効果設定ユーティリティ Ver 1.20 R2";
constexpr wchar_t kAppTitle[] = L"計算練習効果変更";

// Polls up to 300 times, 50 ms apart, so gives null after about 15 seconds. The owner check passes
// over a same-named window of another running copy.
HWND WaitForWindow(DWORD pid, const wchar_t* windowClass, const wchar_t* caption) {
  for (int i = 0; i < 300; ++i) {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, windowClass, caption))) {
      DWORD owner = 0;
      GetWindowThreadProcessId(found, &owner);
      if (owner == pid && IsWindowVisible(found)) return found;
    }
    Sleep(50);
  }
  return nullptr;
}

BOOL CALLBACK CollectEdit(HWND child, LPARAM param) {
  wchar_t name[32] = {};
  GetClassNameW(child, name, 32);
  if (_wcsicmp(name, L"Edit") == 0) {
    char text[512] = {};
    // GetWindowText cannot read a control of another process, so the message is sent; text beyond
    // 511 bytes is cut.
    SendMessageA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    reinterpret_cast<std::vector<std::string>*>(param)->push_back(text);
  }
  return TRUE;
}

TEST(EfxtuneE2eTest, StartsInAFreshFolderShowsSetOneAndCloses) {
  ScratchFolder folder;
  std::string exe = InBuildDir("efxtune.exe");
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                             folder.Path().c_str(), &si, &pi))
      << GetLastError();
  HWND window = WaitForWindow(pi.dwProcessId, nullptr, kCaption);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(WaitForWindow(pi.dwProcessId, nullptr, kAppTitle), nullptr);

  std::vector<std::string> edits;
  EnumChildWindows(window, CollectEdit, reinterpret_cast<LPARAM>(&edits));
  // Sorted on both sides, the lists fix which texts appear and how often, not which box holds
  // them.
  std::sort(edits.begin(), edits.end());
  std::vector<std::string> expected = {"no file",      "default",      "seikai.bmp",  "seikai.wav",
                                       "machigai.bmp", "machigai.wav", "mascotd.bmp", "1"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(edits, expected);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  // Starts at 1 so that a failed query cannot pass as exit code 0.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(FileExists(folder.Dir() + "teacher.ini")) << "closing otherwise records nothing";
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace
}  // namespace efx::test
