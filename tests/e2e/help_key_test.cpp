// F1 pressed on the keyboard while efxtune.exe runs: the help opens as the
// help button opens it, and the keyboard focus is where it was once the help
// is closed.
#include <windows.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "support/scratch_folder.h"
#include "ui/guide_text.h"

namespace efx::test {
namespace {

using namespace remote;

enum class Focus { Button1, Edit3 };

struct HelpKeyCase {
  const char* name;
  Focus focus;
};

void PrintTo(const HelpKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class HelpKeyTest : public ::testing::TestWithParam<HelpKeyCase> {};

TEST_P(HelpKeyTest, F1OpensTheHelpAndTheFocusStaysWhereItWas) {
  ScratchFolder start;  // no efxtune.hlp there: the guide window shows the help
  Process run(InBuildDir("efxtune.exe"), start.Path());
  ASSERT_TRUE(run.Started()) << GetLastError();
  RemoteForm1 form(WaitForTopWindow(run.Id(), nullptr, kForm1Caption));
  ASSERT_EQ(form.Missing(), "");
  DWORD thread = GetWindowThreadProcessId(form.form, nullptr);
  HWND focused = form.Button1;
  if (GetParam().focus == Focus::Edit3) {
    focused = form.fieldBoxes[1];
    ClickAt(focused, {4, 4});
  }
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == focused; }));

  ASSERT_TRUE(PressRealKey(form.form, VK_F1)) << "efxtune is not the foreground window";

  HWND guide = WaitForTopWindow(run.Id(), nullptr, ui::kGuideTitle);
  ASSERT_NE(guide, nullptr) << "F1 opened no help";
  // The help engine runs as a process of its own.
  EXPECT_EQ(FindWindowW(L"MS_WINHELP", nullptr), nullptr);
  PostMessageW(guide, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(guide); }));
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(thread) == focused; }))
      << "the focus is on " << FocusOf(thread);
  EXPECT_EQ(AnsiText(form.fieldBoxes[1]), "seikai.bmp") << "F1 typed nothing";
}

INSTANTIATE_TEST_SUITE_P(From, HelpKeyTest,
                         ::testing::Values(HelpKeyCase{"Button", Focus::Button1},
                                           HelpKeyCase{"EditBox", Focus::Edit3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace efx::test
