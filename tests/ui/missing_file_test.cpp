// Rows whose file is found nowhere: their box shows in red, nothing moves,
// and opening the box (F4, a double-click) names the file.
#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "form_actions.h"
#include "model/effect_set.h"
#include "mouse.h"
#include "support/blocking_disk.h"
#include "support/hard_names.h"
#include "ui/namset1_layout.h"

namespace efx::test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// A drive letter that names no drive here, as a stick's letter does while it
// is out.
std::string AbsentDrive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Y'; letter > 'D'; --letter) {
    if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter) + ":\\";
  }
  return {};
}

// The colour the box's parent gives its text, asked as the box asks it.
COLORREF TextColourOf(HWND box) {
  HDC dc = GetDC(box);
  SetTextColor(dc, RGB(1, 2, 3));
  SendMessageW(GetParent(box), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(box));
  const COLORREF colour = GetTextColor(dc);
  ReleaseDC(box, dc);
  return colour;
}

class MissingFileTest : public FormTest {
 protected:
  std::string Path(const std::string& name) const { return folder_.Dir() + name; }
  std::vector<std::array<LONG, 4>> Places() const {
    std::vector<std::array<LONG, 4>> places;
    for (const ui::ControlRow& row : ui::Form1Layout()) {
      RECT r{};
      GetWindowRect(C(row.name), &r);
      places.push_back({r.left, r.top, r.right, r.bottom});
    }
    return places;
  }
};

TEST_F(MissingFileTest, ARowFoundNowhereShowsInRedAndNothingMoves) {
  const std::string drive = AbsentDrive();
  ASSERT_FALSE(drive.empty());
  BlockingDisk disk;
  ASSERT_FALSE(disk.Root().empty()) << "scripts/test.sh provides EFX_BLOCKING_DISK";
  Open();
  const auto before = Places();
  const std::string there = Path(std::string(kHardNames[0].bytes) + ".bmp");
  const std::string gone = Path(std::string(kHardNames[1].bytes) + ".wav");
  WriteBytes(there, "bitmap");
  struct Row {
    const char* box;
    Field field;
    std::string text;
    bool red;
  };
  const Row rows[] = {
      {"Edit3", Field::CorrectImage, there, false},
      {"Edit4", Field::CorrectSound, gone, true},
      {"Edit5", Field::WrongImage, drive + "stick\\batu.bmp", true},
      {"Edit6", Field::WrongSound, "", false},
      // A share is not asked from the window: unknown, so not marked.
      {"Edit7", Field::NormalImage, disk.Root() + "\\share\\absent.bmp", false},
  };
  for (const Row& row : rows) SetAt(2)[row.field].Assign(row.text);
  form_->SpinEdit1.SetValue(2);
  for (const Row& row : rows) {
    EXPECT_EQ(AnsiTextOf(C(row.box)), row.text);
    EXPECT_EQ(TextColourOf(C(row.box)), row.red ? kRed : GetSysColor(COLOR_WINDOWTEXT)) << row.box;
  }
  EXPECT_TRUE(Places() == before);

  // The file put where the row says, the row is typed again: no longer red;
  // a name typed that is nowhere: red at once.
  WriteBytes(gone, "wave");
  SetWindowTextA(C("Edit4"), gone.c_str());
  EXPECT_EQ(TextColourOf(C("Edit4")), GetSysColor(COLOR_WINDOWTEXT));
  SetWindowTextA(C("Edit3"), (there + "x").c_str());
  EXPECT_EQ(TextColourOf(C("Edit3")), kRed);
  EXPECT_TRUE(Places() == before);
}

// F4 or a double-click on a row found nowhere names the row and its file,
// where it showed or played nothing. Each in a window of its own, as a person
// meets it.
TEST_F(MissingFileTest, OpeningARowFoundNowhereNamesItsFile) {
  const char* const boxes[] = {"Edit3", "Edit4", "Edit5", "Edit6", "Edit7"};
  const wchar_t* const labels[] = {L"正解画像", L"正解音", L"誤答画像", L"誤答音", L"通常画像"};
  for (int i = 0; i < 5; ++i) {
    for (bool byKey : {true, false}) {
      SCOPED_TRACE(std::string(boxes[i]) + (byKey ? " F4" : " double-click"));
      Open();
      const std::string gone =
          Path(std::string(kHardNames[i].bytes) + (i == 1 || i == 3 ? ".wav" : ".bmp"));
      SetWindowTextA(C(boxes[i]), gone.c_str());
      ErrorBoxWatcher boxesSeen;
      if (byKey) {
        SetFocus(C(boxes[i]));
        PressKey(Form(), VK_F4);
      } else {
        DoubleClick(CentreOf(C(boxes[i])));
      }
      Pump(Form(), 100);
      ASSERT_EQ(boxesSeen.Count(), 1);
      EXPECT_EQ(boxesSeen.Last().caption, kAppTitle);
      EXPECT_NE(boxesSeen.Last().text.find(Wide(gone)), std::wstring::npos)
          << Ansi(boxesSeen.Last().text);
      EXPECT_EQ(boxesSeen.Last().text.rfind(std::wstring(labels[i]) + L"のファイル", 0), 0u);
      EXPECT_EQ(AnsiTextOf(C(boxes[i])), gone) << "the row is kept as it is";
      form_.reset();
    }
  }
}

}  // namespace
}  // namespace efx::test
