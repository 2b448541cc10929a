#include "ui/help_window.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/guide_text.h"

namespace efx::ui {
namespace {

std::wstring WindowText(HWND window) {
  std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return text;
}

TEST(HelpTest, MissingHelpFileShowsTheGuideWindowOnceWithoutAskingTheEngine) {
  Help help;
  help.ShowContents(nullptr, "Z:\\nonexistent\\efxtune.hlp");
  HWND guide = help.GuideWindow();
  ASSERT_TRUE(IsWindow(guide));
  EXPECT_TRUE(IsWindowVisible(guide));
  EXPECT_EQ(WindowText(guide), kGuideTitle);
  EXPECT_EQ(WindowText(GetWindow(guide, GW_CHILD)), kGuideText);
  // The engine would open a window of its own asking for the file.
  EXPECT_EQ(FindWindowW(L"MS_WINHELP", nullptr), nullptr);

  help.ShowContents(nullptr, "Z:\\nonexistent\\efxtune.hlp");
  EXPECT_EQ(help.GuideWindow(), guide);
  help.Quit(nullptr);
  DestroyWindow(guide);
}

// Wine reports Windows 10 here, as current Windows: its help engine is only a
// stand-in, so a help file beside the program does not bring it up.
TEST(HelpTest, OnCurrentWindowsAHelpFileStillShowsTheGuide) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string file = std::string(folder) + "efxtune.hlp";
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);
  Help help;
  help.ShowContents(nullptr, file);
  EXPECT_TRUE(IsWindow(help.GuideWindow()));
  EXPECT_EQ(FindWindowW(L"MS_WINHELP", nullptr), nullptr);
  help.Quit(nullptr);
  DestroyWindow(help.GuideWindow());
  DeleteFileA(file.c_str());
}

}  // namespace
}  // namespace efx::ui
