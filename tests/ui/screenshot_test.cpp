// Saves a picture of Form1, with a hint showing, into the build tree for a
// person to look at: build/.../screenshots/form1.bmp.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "form_actions.h"
#include "form_fixture.h"
#include "model/effect_set.h"
#include "mouse.h"
#include "ui/controls/hints.h"

namespace efx::test {
namespace {

bool SaveScreenRect(const RECT& r, const std::string& path) {
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                 &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  DWORD stride = (w * 3 + 3) & ~3u;
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof file + sizeof info + stride * h), 0, 0,
                        sizeof file + sizeof info};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(static_cast<const char*>(bits), stride * h);
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return out.good();
}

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
