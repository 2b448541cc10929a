// Saves a picture of Form1, with a hint showing, into the build tree for a
// person to look at: build/.../screenshots/form1.bmp.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "form_fixture.h"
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

}  // namespace
}  // namespace efx::test
