// Saves a picture of Form1, with a hint showing, into the build tree for a
// person to look at: build/.../screenshots/form1.bmp.
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "form_actions.h"
#include "form_fixture.h"
#include "screen_picture.h"
#include "model/effect_set.h"
#include "mouse.h"
#include "ui/controls/hints.h"

namespace efx::test {
namespace {

using ScreenshotTest = FormTest;

TEST_F(ScreenshotTest, SavesTheWindowWithAHint) {
  Open();
  MoveMouse(CentreOf(C("Button4")));
  Pump(Form(), 400);
  ASSERT_TRUE(IsWindowVisible(ui::HintWindow()));
  RECT window, hint, both;
  GetWindowRect(Form(), &window);
  GetWindowRect(ui::HintWindow(), &hint);
  UnionRect(&both, &window, &hint);
  std::string dir = InBuildDir("screenshots");
  CreateDirectoryA(dir.c_str(), nullptr);
  EXPECT_TRUE(SaveScreenRect(both, dir + "\\form1.bmp"));
}

// What the window now tells, for a person to look at, in the same folder:
// apply_report.bmp, save_question.bmp and the four file dialogs.
TEST_F(ScreenshotTest, SavesTheApplyReportTheSaveQuestionAndTheDialogs) {
  Open();
  const std::string dir = InBuildDir("screenshots");
  CreateDirectoryA(dir.c_str(), nullptr);
  // Taken from the answering thread once the box has drawn itself.
  const auto shoot = [&](HWND window, const char* name) {
    Sleep(400);
    RECT r;
    GetWindowRect(window, &r);
    return SaveScreenRect(r, dir + "\\" + name);
  };
  WriteBytes(folder_.Dir() + "ok.bmp", "BM");
  SetAt(1)[Field::CorrectImage].Assign(folder_.Dir() + "\x82\xcb\x82\xb1.png");  // ねこ.png
  SetAt(1)[Field::CorrectSound].Assign("\"voice.m4a\"");  // as Windows 11 copies a path
  SetAt(1)[Field::WrongImage].Assign("");
  SetAt(1)[Field::WrongSound].Assign("");
  SetAt(1)[Field::NormalImage].Assign(folder_.Dir() + "ok.bmp");
  bool saved = false;
  {
    BoxAnswerer report(kAppTitle, [&](HWND box) {
      saved = shoot(box, "apply_report.bmp");
      AnswerWith(IDOK)(box);
    });
    PressGlyph(C("SpeedButton1"));
    EXPECT_TRUE(report.Finish());
    EXPECT_TRUE(saved);
  }
  {
    SetWindowTextA(C("Edit2"), "changed");
    BoxAnswerer question(kSaveQuestionCaption, [&](HWND box) {
      saved = shoot(box, "save_question.bmp");
      AnswerWith(IDCANCEL)(box);
    });
    Press(C("Button3"));
    EXPECT_TRUE(question.Finish());
    EXPECT_TRUE(saved);
  }
  const std::pair<const char*, const char*> dialogs[] = {{"Button5", "picture_dialog.bmp"},
                                                         {"Button6", "sound_dialog.bmp"},
                                                         {"Button4", "load_dialog.bmp"},
                                                         {"Button10", "save_dialog.bmp"}};
  for (const auto& [button, name] : dialogs) {
    std::optional<BoxAnswerer> dontSave;  // 読込み asks first: Edit2 is unsaved
    if (std::string(button) == "Button4") dontSave.emplace(kSaveQuestionCaption, AnswerWith(IDNO));
    PressWithDialog(C(button), [&](HWND dialog) {
      EXPECT_TRUE(shoot(dialog, name)) << name;
      Cancel(dialog);
    });
    if (dontSave) EXPECT_TRUE(dontSave->Finish());
  }
}

}  // namespace
}  // namespace efx::test
