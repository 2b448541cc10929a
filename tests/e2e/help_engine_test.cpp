// The help on old and current Windows, with and without a help file in the
// start folder: Wine reports the Windows version that efxtune.exe is told
// through Wine's per-program setting. Only Windows before Vista has a help
// engine that shows help files; everywhere else our own guide is the help.
#include <windows.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "support/scratch_folder.h"
#include "ui/guide_text.h"

namespace efx::test {
namespace {

using namespace remote;

constexpr wchar_t kAppDefaults[] = L"Software\\Wine\\AppDefaults\\efxtune.exe";
constexpr wchar_t kEngineClass[] = L"MS_WINHELP";

// The Windows version Wine reports to efxtune.exe while this lives.
class ReportedWindows {
 public:
  explicit ReportedWindows(const wchar_t* version) {
    HKEY key = nullptr;
    existed_ = RegOpenKeyExW(HKEY_CURRENT_USER, kAppDefaults, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (existed_) RegCloseKey(key);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppDefaults, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    DWORD bytes = static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t));
    set_ = RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                          bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~ReportedWindows() {
    if (existed_) {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kAppDefaults, L"Version");
    } else {
      RegDeleteTreeW(HKEY_CURRENT_USER, kAppDefaults);
    }
  }
  bool Set() const { return set_; }

 private:
  bool existed_ = false;
  bool set_ = false;
};

BOOL CALLBACK CloseWindowOf(HWND window, LPARAM pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(pid)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// The help engine runs in a process of its own; its windows (a question
// about the file among them) are closed so that it ends.
bool CloseHelpEngine(HWND engine) {
  DWORD pid = 0;
  GetWindowThreadProcessId(engine, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  bool ended = WaitUntil([&] {
    EnumWindows(CloseWindowOf, static_cast<LPARAM>(pid));
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  });
  CloseHandle(process);
  return ended;
}

struct HelpCase {
  const char* name;
  const wchar_t* windows;  // Wine's name of the reported version
  bool helpFile;
  bool engineShows;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.name;
}

class HelpOnWindowsTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpOnWindowsTest, F1ShowsTheGuideUnlessTheEngineCanShowTheHelpFile) {
  const HelpCase& c = GetParam();
  ASSERT_EQ(FindWindowW(kEngineClass, nullptr), nullptr) << "a help engine is already running";
  ReportedWindows windows(c.windows);
  ASSERT_TRUE(windows.Set());
  ScratchFolder start;
  if (c.helpFile) WriteBytes(start.Path() + "\\efxtune.hlp", "an old help file");
  Process run(InBuildDir("efxtune.exe"), start.Path());
  ASSERT_TRUE(run.Started()) << GetLastError();
  RemoteForm1 form(WaitForTopWindow(run.Id(), nullptr, kForm1Caption));
  ASSERT_EQ(form.Missing(), "");

  ASSERT_TRUE(PressRealKey(form.form, VK_F1)) << "efxtune is not the foreground window";

  if (c.engineShows) {
    EXPECT_TRUE(WaitUntil([&] { return FindWindowW(kEngineClass, nullptr) != nullptr; }))
        << "the help engine was not asked";
    EXPECT_EQ(FindTopWindow(run.Id(), nullptr, ui::kGuideTitle), nullptr);
  } else {
    HWND guide = WaitForTopWindow(run.Id(), nullptr, ui::kGuideTitle);
    EXPECT_NE(guide, nullptr) << "F1 opened no guide";
    EXPECT_EQ(FindWindowW(kEngineClass, nullptr), nullptr) << "the help engine was asked";
  }
  // Closed whether it was expected or not: its question about the file would
  // hold up efxtune's quit command to it.
  if (HWND engine = FindWindowW(kEngineClass, nullptr)) {
    EXPECT_TRUE(CloseHelpEngine(engine));
  }
  PostMessageW(form.form, WM_CLOSE, 0, 0);
  DWORD code = 1;
  EXPECT_TRUE(run.WaitForExit(code));
}

INSTANTIATE_TEST_SUITE_P(
    On, HelpOnWindowsTest,
    ::testing::Values(HelpCase{"Windows10WithoutHelpFile", L"win10", false, false},
                      HelpCase{"Windows10WithHelpFile", L"win10", true, false},
                      HelpCase{"WindowsXPWithoutHelpFile", L"winxp", false, false},
                      HelpCase{"WindowsXPWithHelpFile", L"winxp", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace efx::test
