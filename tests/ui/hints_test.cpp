// Hints: the hinted controls show theirs on an aqua background when the
// mouse rests on them; every other control shows none.
#include <windows.h>
#include <gtest/gtest.h>

#include "form_fixture.h"
#include "mouse.h"
#include "ui/controls/hints.h"

namespace efx::test {
namespace {

struct HintCase {
  const char* control;
  const wchar_t* hint;  // nullptr: none
};

const HintCase kHints[] = {
    {"Button3", L"設定ファイルを新しく作ります"},
    {"Button4", L"設定ファイルをディスクから読み込みます"},
    {"Button10", L"設定ファイルをディスクに保存します"},
    {"Edit2", L"この組み合わせの名前をつけます"},
    {"SpinEdit1", L"20セットを切り替えます"},
    {"SpeedButton1", L"このセットに決めます"},
    {"SpeedButton2", L"ヘルプ"},
    {"Button1", L"プログラムを終わります"},
    {"Edit1", L"現在の設定ファイル名"},
    {"Edit4", L"Ctrl+R か右クリックで、先生の声を録音できます"},
    {"Edit6", L"Ctrl+R か右クリックで、先生の声を録音できます"},
    {"Button5", nullptr},
    {"Button9", nullptr},
    {"Button11", nullptr},
    {"Button17", nullptr},
    {"Edit3", nullptr},
    {"Edit7", nullptr},
    {"Label1", nullptr},
    {"label8", nullptr},
};

class HintsTest : public FormTest {
 protected:
  // Rests the mouse on a control long enough for any hint, from a place
  // without one so that every case starts with no hint showing.
  bool RestOn(HWND control) {
    MoveMouse({1000, 700});
    Pump(Form(), 150);
    MoveMouse(CentreOf(control));
    Pump(Form(), 400);
    return IsWindowVisible(ui::HintWindow()) != FALSE;
  }
};

TEST_F(HintsTest, OnlyTheHintedControlsShowTheirTexts) {
  Open();
  for (const HintCase& c : kHints) {
    SCOPED_TRACE(c.control);
    bool shown = RestOn(C(c.control));
    EXPECT_EQ(shown, c.hint != nullptr);
    if (shown && c.hint) {
      EXPECT_EQ(TextOf(ui::HintWindow()), c.hint);
    }
  }
}

TEST_F(HintsTest, HintShowsOnAquaAndGoesAfterItsTime) {
  Open();
  ASSERT_TRUE(RestOn(C("Button3")));
  RECT r;
  GetWindowRect(ui::HintWindow(), &r);
  HDC screen = GetDC(nullptr);
  COLORREF inside = GetPixel(screen, r.left + 2, r.bottom - 2);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(inside, RGB(0, 255, 255));
  Pump(Form(), 3000);
  EXPECT_FALSE(IsWindowVisible(ui::HintWindow())) << "gone after 2500 ms";
}

TEST_F(HintsTest, MovingToAnotherHintedControlShowsItsHint) {
  Open();
  ASSERT_TRUE(RestOn(C("Button3")));
  MoveMouse(CentreOf(C("Button4")));
  Pump(Form(), 150);
  EXPECT_TRUE(IsWindowVisible(ui::HintWindow()));
  EXPECT_EQ(TextOf(ui::HintWindow()), L"設定ファイルをディスクから読み込みます");
  MoveMouse({1000, 700});
  Pump(Form(), 250);
  EXPECT_FALSE(IsWindowVisible(ui::HintWindow())) << "leaving the window hides it";
}

}  // namespace
}  // namespace efx::test
