// Every control of Form1 as the window shows it: class, parent, place, size,
// text and font, against a table written out here.
#include <windows.h>
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "form_fixture.h"
#include "ui/controls/application.h"
#include "ui/resource_ids.h"

namespace efx::test {
namespace {

// Face names are compared character for character, so the full-width letters and the space count.
constexpr const wchar_t* kPG = L"ＭＳ Ｐゴシック";
constexpr const wchar_t* kG = L"ＭＳ ゴシック";
constexpr int kLabel = -1;  // a label's size follows its text

// One row of the table. Positions are pixels from the parent's client corner, not the form's:
// Button3 at 8, 8 lies inside Panel1, which is itself at 16, 8. Sizes are outer sizes, borders
// included.
struct Expected {
  const char* name;
  const wchar_t* windowClass;
  const char* parent;  // nullptr: Form1
  int left, top, width, height;
  const wchar_t* text;
  // A null face also skips the height and weight checks, so the 0 and false in such rows are
  // fillers.
  const wchar_t* face;  // nullptr: not a text control
  // Written as a positive number but checked as a negative lfHeight, the form that gives character
  // height rather than cell height: 17 here expects -17.
  int height_px;
  bool bold;
};

// Edit boxes hold set 1 of the built-in defaults and "no file" after a start
// in an empty folder.
const Expected kControls[] = {
    {"Button1", L"Button", nullptr, 368, 344, 89, 41, L"おしまい", kPG, 17, true},
    {"SpeedButton2", L"EfxGlyphButton", nullptr, 504, 344, 41, 41, L"ヘルプ", nullptr, 0, false},
    {"Panel1", L"EfxPanel", nullptr, 16, 8, 537, 65, L"", nullptr, 0, false},
    {"Button3", L"Button", "Panel1", 8, 8, 49, 41, L"初期化", kPG, 12, false},
    {"Button4", L"Button", "Panel1", 64, 8, 49, 41, L"読込み", kPG, 12, false},
    {"Label7", L"Static", "Panel1", 128, 8, kLabel, kLabel, L"設定ファイル名", kPG, 12, false},
    {"Edit1", L"Edit", "Panel1", 128, 32, 345, 23, L"no file", kPG, 15, false},
    {"Button10", L"Button", "Panel1", 480, 8, 49, 41, L"書込み", kPG, 12, false},
    {"Panel2", L"EfxPanel", nullptr, 16, 80, 537, 249, L"", nullptr, 0, false},
    {"Label1", L"Static", "Panel2", 40, 16, kLabel, kLabel, L"セット名", kPG, 17, false},
    {"Label2", L"Static", "Panel2", 40, 48, kLabel, kLabel, L"正解画像", kPG, 17, false},
    {"Label3", L"Static", "Panel2", 40, 80, kLabel, kLabel, L"正解音", kPG, 17, false},
    {"Label4", L"Static", "Panel2", 40, 112, kLabel, kLabel, L"誤答画像", kPG, 17, false},
    {"Label5", L"Static", "Panel2", 40, 144, kLabel, kLabel, L"誤答音", kPG, 17, false},
    {"Label6", L"Static", "Panel2", 40, 176, kLabel, kLabel, L"通常画像", kPG, 17, false},
    {"Edit2", L"Edit", "Panel2", 112, 16, 305, 23, L"default", kG, 15, false},
    {"Edit3", L"Edit", "Panel2", 112, 48, 305, 23, L"seikai.bmp", kG, 15, false},
    {"Edit4", L"Edit", "Panel2", 112, 80, 305, 23, L"seikai.wav", kG, 15, false},
    {"Edit5", L"Edit", "Panel2", 112, 112, 305, 23, L"machigai.bmp", kG, 15, false},
    {"Edit6", L"Edit", "Panel2", 112, 144, 305, 23, L"machigai.wav", kG, 15, false},
    {"Edit7", L"Edit", "Panel2", 112, 176, 305, 23, L"mascotd.bmp", kG, 15, false},
    {"Button5", L"Button", "Panel2", 432, 48, 41, 17, L"参照", kPG, 12, false},
    {"Button6", L"Button", "Panel2", 432, 80, 41, 17, L"参照", kPG, 12, false},
    {"Button7", L"Button", "Panel2", 432, 112, 41, 17, L"参照", kPG, 12, false},
    {"Button8", L"Button", "Panel2", 432, 144, 41, 17, L"参照", kPG, 12, false},
    {"Button9", L"Button", "Panel2", 432, 176, 41, 17, L"参照", kPG, 12, false},
    {"Label9", L"Static", "Panel2", 8, 200, kLabel, kLabel, L"セット選択", kPG, 12, false},
    {"SpinEdit1", L"Edit", "Panel2", 16, 216, 41, 24, L"1", kPG, 15, false},
    {"Button11", L"Button", "Panel2", 488, 16, 41, 17, L"ﾃﾞﾌｫﾙﾄ", kPG, 12, false},
    {"Button12", L"Button", "Panel2", 488, 48, 41, 17, L"ﾃﾞﾌｫﾙﾄ", kPG, 12, false},
    {"Button13", L"Button", "Panel2", 488, 80, 41, 17, L"ﾃﾞﾌｫﾙﾄ", kPG, 12, false},
    {"Button14", L"Button", "Panel2", 488, 112, 41, 17, L"ﾃﾞﾌｫﾙﾄ", kPG, 12, false},
    {"Button15", L"Button", "Panel2", 488, 144, 41, 17, L"ﾃﾞﾌｫﾙﾄ", kPG, 12, false},
    {"Button16", L"Button", "Panel2", 488, 176, 41, 17, L"ﾃﾞﾌｫﾙﾄ", kPG, 12, false},
    {"Button17", L"Button", "Panel2", 424, 208, 105, 25, L"セットをﾃﾞﾌｫﾙﾄに", kPG, 12, false},
    {"Panel3", L"EfxPanel", nullptr, 16, 336, 241, 65, L"", nullptr, 0, false},
    {"SpeedButton1", L"EfxGlyphButton", "Panel3", 16, 8, 49, 49, L"このセットに決めます", nullptr,
     0, false},
    {"label8", L"Static", "Panel3", 72, 8, kLabel, kLabel, L"←現在のセットで実行", kPG, 16, false},
    {"Label10", L"Static", "Panel3", 80, 32, kLabel, kLabel, L"ファイルが使用中だと", kPG, 12,
     false},
    {"Label11", L"Static", "Panel3", 160, 48, kLabel, kLabel, L"失敗します。", kPG, 12, false},
};

// The buffer starts zeroed, so a failed call gives an empty name, which matches no row.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// If the window has no font set, GetObjectW fails and the structure stays zeroed, so the font
// checks fail instead of reading leftover memory. The font handle belongs to the window and must
// not be deleted here.
LOGFONTW FontOf(HWND window) {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf;
}

// GetWindowRect answers in screen coordinates. Mapping with a count of 2 treats the rectangle as
// its two corner points and moves both into the parent's client area.
RECT InParent(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Measures with the control's own font, because a fresh device context holds the system font. The
// previous object goes back in before the release, so that the control's font is not left selected
// there.
SIZE TextExtent(HWND window, const std::wstring& text) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

// Window class names do not depend on case in Windows, so a system class may report itself in
// another case than the table uses.
bool SameClass(const std::wstring& a, const std::wstring& b) {
  return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

using LayoutTest = FormTest;

TEST_F(LayoutTest, EveryControlIsWhereItsRowSays) {
  Open();
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.name);
    HWND control = C(e.name);
    // Stops the test here, since every later check would question a window that does not exist.
    ASSERT_TRUE(IsWindow(control));
    EXPECT_TRUE(SameClass(ClassOf(control), e.windowClass)) << ClassOf(control).size();
    EXPECT_EQ(GetParent(control), e.parent ? C(e.parent) : Form());
    EXPECT_TRUE(IsWindowVisible(control));
    RECT r = InParent(control);
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    EXPECT_EQ(TextOf(control), e.text);
    // Labels are measured rather than listed, so their expected size follows the metrics of the
    // font actually in use. Width alone decides, so a label's row needs kLabel there.
    if (e.width == kLabel) {
      SIZE text = TextExtent(control, e.text);
      EXPECT_EQ(r.right - r.left, text.cx);
      EXPECT_EQ(r.bottom - r.top, text.cy);
    } else {
      EXPECT_EQ(r.right - r.left, e.width);
      EXPECT_EQ(r.bottom - r.top, e.height);
    }
    // Panels and glyph buttons end here; only rows with a face go on to the font.
    if (!e.face) continue;
    LOGFONTW lf = FontOf(control);
    EXPECT_STREQ(lf.lfFaceName, e.face);
    EXPECT_EQ(lf.lfHeight, -e.height_px);
    EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(lf.lfWeight >= FW_BOLD, e.bold);
  }
}

TEST_F(LayoutTest, WindowHasItsCaptionPlaceFrameFontAndIcon) {
  Open();
  EXPECT_EQ(TextOf(Form()), kFormCaption);
  RECT r;
  GetWindowRect(Form(), &r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 12);
  // The outer size, with frame and caption, so the client area is smaller than this.
  EXPECT_EQ(r.right - r.left, 573);
  EXPECT_EQ(r.bottom - r.top, 435);
  LONG_PTR style = GetWindowLongPtrW(Form(), GWL_STYLE);
  // Compared with the whole value, not with zero, because WS_CAPTION is made of two bits and a
  // window with just one of them would pass a nonzero test.
  for (LONG_PTR bit : {WS_THICKFRAME, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_CAPTION}) {
    EXPECT_EQ(style & bit, bit);
  }
  LOGFONTW lf = FontOf(Form());
  EXPECT_STREQ(lf.lfFaceName, kPG);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
  EXPECT_NE(SendMessageW(Form(), WM_GETICON, ICON_BIG, 0), 0);
}

TEST(ResourcesTest, ProgramIconAndGlyphsHaveTheirSizesAndColours) {
  // Icon and bitmap resources are stored without a file header, so their data begins directly with
  // the BITMAPINFOHEADER. A null module means the running test program, which must therefore have
  // the resources linked in. A missing one is reported and gives a zeroed header, so the size
  // checks fail too instead of reading through null.
  auto header = [](LPCWSTR type, int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    EXPECT_NE(found, nullptr) << id;
    return found ? *static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, found)))
                 : BITMAPINFOHEADER{};
  };
  // The first icon group is the program's icon; its one image is icon 1.
  BITMAPINFOHEADER icon = header(RT_ICON, 1);
  EXPECT_EQ(icon.biWidth, 32);
  EXPECT_EQ(icon.biHeight, 64);  // colour and mask
  EXPECT_EQ(icon.biBitCount, 4);
  BITMAPINFOHEADER apply = header(RT_BITMAP, EFX_IDB_APPLY_GLYPH);
  EXPECT_EQ(apply.biWidth, 33);
  EXPECT_EQ(apply.biHeight, 33);
  EXPECT_EQ(apply.biBitCount, 4);
  BITMAPINFOHEADER help = header(RT_BITMAP, EFX_IDB_HELP_GLYPH);
  EXPECT_EQ(help.biWidth, 33);
  EXPECT_EQ(help.biHeight, 33);
  // Eight bits allow 256 palette colours, against 16 for the four bits of the apply glyph.
  EXPECT_EQ(help.biBitCount, 8);
}

// Windows gives a task bar button to a visible top-level window that has no owner and is not a
// tool window. The checks on the owner cover each of these conditions, and its text is what the
// button shows.
TEST_F(LayoutTest, ApplicationTitleOwnsTheWindowAndNamesTheTaskBarButton) {
  Open();
  HWND owner = GetWindow(Form(), GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(TextOf(owner), kAppTitle);
  EXPECT_TRUE(IsWindowVisible(owner));
  EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
}

TEST_F(LayoutTest, ScrollBarsAppearOnlyWhenTheWindowIsSmallerThanItsControls) {
  Open();
  // Horizontal first, then vertical, read anew from the style at each call.
  auto hasBars = [&] {
    LONG_PTR style = GetWindowLongPtrW(Form(), GWL_STYLE);
    return std::pair{(style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0};
  };
  EXPECT_EQ(hasBars(), std::pair(false, false));
  // Too small both ways: the controls reach 553 pixels across (Panel1, 16 + 537) and 401 down
  // (Panel3, 336 + 65).
  SetWindowPos(Form(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump(Form(), 20);
  EXPECT_EQ(hasBars(), std::pair(true, true));
  EXPECT_EQ(InParent(C("Panel3")).top, 336) << "resizing moves no control";
  SendMessageW(Form(), WM_VSCROLL, SB_BOTTOM, 0);
  RECT client;
  GetClientRect(Form(), &client);
  // Panel3 ends at 401 and Button1 at 385, so Panel3 is the lowest. Its edge must meet the
  // client's exactly, with no margin below.
  EXPECT_EQ(InParent(C("Panel3")).bottom, client.bottom) << "scrolled to the lowest control";
  // Enlarged while still scrolled to the bottom: the window must give up its scroll offset along
  // with the bars, or Panel3 would stay above 336.
  SetWindowPos(Form(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump(Form(), 20);
  EXPECT_EQ(hasBars(), std::pair(false, false));
  EXPECT_EQ(InParent(C("Panel3")).top, 336) << "controls back in place";
}

}  // namespace
}  // namespace efx::test
