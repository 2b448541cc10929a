// The default error report, and exceptions ending at the window procedure:
// shown once in an error box, and the program goes on.
#include <windows.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "form_fixture.h"
#include "model/effect_set.h"
#include "mouse.h"
#include "system/app_error.h"
#include "ui/controls/error_report.h"
#include "ui/controls/font.h"
#include "ui/controls/form_window.h"
#include "ui/controls/glyph_button.h"
#include "ui/resource_ids.h"

namespace efx::test {
namespace {

// A bare frame whose command callback the test chooses.
class BareFrame {
 public:
  BareFrame() {
    // The control id and callback are not set here: each test assigns onCommand before it sends a
    // command.
    frame_.Create({L"test frame",
                   {600, 100, 900, 300},
                   ui::FontFor({L"ＭＳ Ｐゴシック", 12}),
                   nullptr,
                   EFX_IDI_PROGRAM});
    ShowWindow(frame_.Handle(), SW_SHOWNOACTIVATE);
  }
  ui::FormWindow& Frame() { return frame_; }

 private:
  ui::FormWindow frame_;
};

TEST(ErrorReportTest, ShowsTheMessageWithAStopAndTheApplicationTitle) {
  ui::InitApplication(kAppTitle);
  // The watcher must be running before the first report. The box holds up this thread until the
  // watcher's thread presses OK.
  ErrorBoxWatcher boxes;
  ui::ShowErrorReport(L"ﾌｧｲﾙが見つかりません");
  ui::ShowErrorReport(L"I/O ｴﾗｰ (112)");
  ASSERT_EQ(boxes.Count(), 2);
  EXPECT_EQ(boxes.Last().caption, kAppTitle);
  // Last keeps the newest box only, so this is the second message, shown exactly as passed in.
  EXPECT_EQ(boxes.Last().text, L"I/O ｴﾗｰ (112)");
  EXPECT_TRUE(boxes.Last().okOnly);
  EXPECT_TRUE(boxes.Last().errorIcon);
}

TEST(ErrorReportTest, AppErrorInAHandlerEndsAtTheWindowProcedure) {
  ui::InitApplication(kAppTitle);
  BareFrame bare;
  int calls = 0;
  bare.Frame().onCommand = [&](int, int) {
    ++calls;
    throw AppError(L"C:\\x.ini に書き込めません");
  };
  ErrorBoxWatcher boxes;
  SendMessageW(bare.Frame().Handle(), WM_COMMAND, MAKEWPARAM(500, BN_CLICKED), 0);
  // SendMessageW returns only after the handler has run and its box is closed. The second send
  // shows that the first exception left the window still handling commands.
  SendMessageW(bare.Frame().Handle(), WM_COMMAND, MAKEWPARAM(500, BN_CLICKED), 0);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(boxes.Count(), 2);
  // On this path the report ends the message with a full stop that the thrown text lacks.
  EXPECT_EQ(boxes.Last().text, L"C:\\x.ini に書き込めません.");
  EXPECT_EQ(boxes.Last().caption, kAppTitle);
}

TEST(ErrorReportTest, GlyphButtonClicksOnlyWhenReleasedOverIt) {
  BareFrame bare;
  int clicks = 0;
  bare.Frame().onCommand = [&](int id, int code) {
    if (id == 77 && code == BN_CLICKED) ++clicks;
  };
  HWND glyph = ui::CreateGlyphButton(bare.Frame().Handle(), 77, {10, 10, 59, 59},
                                     EFX_IDB_APPLY_GLYPH, L"apply");
  Click(CentreOf(glyph), CentreOf(glyph));
  Pump(nullptr, 50);
  EXPECT_EQ(clicks, 1);
  // The button is at most 59 pixels wide, so 100 pixels right of its centre is well outside it.
  Click(CentreOf(glyph), {CentreOf(glyph).x + 100, CentreOf(glyph).y});
  Pump(nullptr, 50);
  EXPECT_EQ(clicks, 1) << "released elsewhere";
}

using BoundaryTest = FormTest;

TEST_F(BoundaryTest, StandardExceptionInAFormHandlerIsReportedAndTheFormGoesOn) {
  Open();
  std::string what;
  try {
    // The expected text is taken from the real exception, so the test does not depend on the
    // library's wording.
    SetAt(99);
  } catch (const std::out_of_range& error) {
    what = error.what();
  }
  ASSERT_FALSE(what.empty());
  // Writing CurrentSet directly gets past the selector, which stops at 20.
  CurrentSet = 99;
  {
    ErrorBoxWatcher boxes;
    SendMessageW(C("Button11"), BM_CLICK, 0, 0);
    ASSERT_EQ(boxes.Count(), 1);
    // Widening byte by byte is right only while what() is plain ASCII.
    EXPECT_EQ(boxes.Last().text, ReportText(std::wstring(what.begin(), what.end())));
  }
  // With a valid set again, the same button must work: Edit2 gets the template's name.
  CurrentSet = 2;
  SendMessageW(C("Button11"), BM_CLICK, 0, 0);
  EXPECT_EQ(AnsiTextOf(C("Edit2")), "default");
  EXPECT_TRUE(IsWindowVisible(Form()));
}

}  // namespace
}  // namespace efx::test
