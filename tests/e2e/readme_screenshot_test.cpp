// The README's picture: efxtune.exe started in a teacher's drill folder on
// drive C:, showing the set file it last used, with the window's title bar.
// Wine draws the frame itself while efxtune.exe runs, as no window manager
// does on the virtual display. Saved as screenshots/readme.bmp in the build tree.
#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "controls/media_fixtures.h"
#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "support/ansi_wide.h"
#include "support/scratch_folder.h"

namespace efx::test {
namespace {

using namespace remote;

constexpr wchar_t kAppDefaults[] = L"Software\\Wine\\AppDefaults\\efxtune.exe";

// Wine's X11 driver draws efxtune.exe's frames itself while this lives.
class WineDrawsFrames {
 public:
  WineDrawsFrames() {
    HKEY key = nullptr;
    existed_ = RegOpenKeyExW(HKEY_CURRENT_USER, kAppDefaults, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (existed_) RegCloseKey(key);
    std::wstring driver = std::wstring(kAppDefaults) + L"\\X11 Driver";
    if (RegCreateKeyExW(HKEY_CURRENT_USER, driver.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    set_ = RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"),
                          2 * sizeof(wchar_t)) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~WineDrawsFrames() {
    if (!existed_) RegDeleteTreeW(HKEY_CURRENT_USER, kAppDefaults);
  }
  bool Set() const { return set_; }

 private:
  bool existed_ = false;
  bool set_ = false;
};

// A teacher's drill folder on C: with the effects in 素材 and the set file
// efxtune used last; removed afterwards. A folder of that name that this test
// did not make is left alone.
class DrillFolder {
 public:
  DrillFolder() {
    if (FileExists(dir_) && !FileExists(Marker())) return;
    RemoveTree(dir_);
    CreateDirectoryA(dir_.c_str(), nullptr);
    CreateDirectoryA(media_.c_str(), nullptr);
    WriteBytes(Marker(), "made by ReadmeScreenshotTest\r\n");
    ours_ = true;
  }
  ~DrillFolder() {
    if (ours_) RemoveTree(dir_);
  }
  bool Ours() const { return ours_; }
  const std::string& Dir() const { return dir_; }
  std::string Media(const wchar_t* name) const { return media_ + "\\" + Ansi(name); }

 private:
  std::string Marker() const { return dir_ + "\\readme_screenshot_test.txt"; }

  std::string dir_ = Ansi(L"C:\\計算練習");
  std::string media_ = dir_ + Ansi(L"\\素材");
  bool ours_ = false;
};

using Fields = std::array<std::string, 6>;

std::string SetFileBytes(const Fields& set1, const Fields& set2) {
  const Fields defaults = {"default",      "seikai.bmp",   "seikai.wav",
                           "machigai.bmp", "machigai.wav", "mascotd.bmp"};
  std::string bytes;
  for (int k = 0; k < 21; ++k) {
    const Fields& set = k == 1 ? set1 : k == 2 ? set2 : defaults;
    for (const std::string& field : set) bytes += field + "\r\n";
  }
  return bytes;
}

bool CaptionDrawn(HWND form) {
  RECT window, client;
  GetWindowRect(form, &window);
  GetClientRect(form, &client);
  POINT clientTop{0, 0};
  ClientToScreen(form, &clientTop);
  HDC screen = GetDC(nullptr);
  COLORREF middle =
      GetPixel(screen, (window.left + window.right) / 2, (window.top + clientTop.y) / 2);
  ReleaseDC(nullptr, screen);
  return clientTop.y - window.top >= GetSystemMetrics(SM_CYCAPTION) && middle != RGB(0, 0, 0);
}

TEST(ReadmeScreenshotTest, TeachersSetInItsWindowWithTitleBar) {
  WineDrawsFrames frames;
  ASSERT_TRUE(frames.Set());
  DrillFolder drill;
  if (!drill.Ours()) GTEST_SKIP() << drill.Dir() << " belongs to someone else";
  const Fields addition = {Ansi(L"たしざん（くり上がり）"), drill.Media(L"はなまる.bmp"),
                           drill.Media(L"ピンポン.wav"),    drill.Media(L"ざんねん.bmp"),
                           drill.Media(L"ブブー.wav"),      drill.Media(L"えがお.bmp")};
  const Fields subtraction = {Ansi(L"ひきざん"),
                              drill.Media(L"はなまる.bmp"),
                              drill.Media(L"ファンファーレ.wav"),
                              drill.Media(L"ざんねん.bmp"),
                              drill.Media(L"ブブー.wav"),
                              drill.Media(L"えがお.bmp")};
  for (const wchar_t* picture : {L"はなまる.bmp", L"ざんねん.bmp", L"えがお.bmp"}) {
    WriteBytes(drill.Media(picture), BitmapBytes(33, 33));
  }
  for (const wchar_t* sound : {L"ピンポン.wav", L"ファンファーレ.wav", L"ブブー.wav"}) {
    WriteBytes(drill.Media(sound), WaveBytes(500));
  }
  const std::string setFile = drill.Dir() + Ansi(L"\\２年生.nam");
  WriteBytes(setFile, SetFileBytes(addition, subtraction));
  WriteBytes(drill.Dir() + "\\teacher.ini", "[TEACHERFILE]\r\nteachername=" + setFile + "\r\n");

  Process run(InBuildDir("efxtune.exe"), drill.Dir());
  ASSERT_TRUE(run.Started()) << GetLastError();
  RemoteForm1 form(WaitForTopWindow(run.Id(), nullptr, kForm1Caption));
  ASSERT_EQ(form.Missing(), "");
  ASSERT_TRUE(WaitForAnsiText(form.Edit1, setFile)) << AnsiText(form.Edit1);
  ASSERT_EQ(form.FieldTexts(), addition);
  SetForegroundWindow(form.form);
  ASSERT_TRUE(WaitUntil([&] { return CaptionDrawn(form.form); })) << "no title bar drawn";

  std::string dir = InBuildDir("screenshots");
  CreateDirectoryA(dir.c_str(), nullptr);
  EXPECT_TRUE(SaveScreenPicture(form.form, dir + "\\readme.bmp"));
}

}  // namespace
}  // namespace efx::test
