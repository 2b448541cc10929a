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

}  // namespace
}  // namespace efx::ui
