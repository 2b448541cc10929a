// Keyboard: first focus, the Tab order, whole-text selection, glyph buttons
// that take no focus, and no default or cancel button.
#include <windows.h>
#include <gtest/gtest.h>

#include <vector>

#include "form_actions.h"
#include "form_fixture.h"
#include "mouse.h"
#include "ui/guide_text.h"

namespace efx::test {
namespace {

// The order is what is tested: the walk below compares stop by stop, so a control added to the
// window's Tab order belongs here at the same place.
const char* const kTabOrder[] = {"Button1",  "Button3",   "Button4",  "Edit1",    "Button10",
                                 "Edit2",    "Edit3",     "Edit4",    "Edit5",    "Edit6",
                                 "Edit7",    "Button5",   "Button6",  "Button7",  "Button8",
                                 "Button9",  "SpinEdit1", "Button11", "Button12", "Button13",
                                 "Button14", "Button15",  "Button16", "Button17"};

// The pump afterwards gives the focus change, and any window the click opens, time to happen
// before the caller looks.
void ClickAt(HWND form, HWND control) {
  Click(CentreOf(control), CentreOf(control));
  Pump(form, 50);
}

using Range = std::pair<DWORD, DWORD>;

// The ends come back through the pointers because the message's return value packs them into 16
// bits each. With nothing selected, both ends are the caret's place.
Range Selection(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

using KeyboardTest = FormTest;

TEST_F(KeyboardTest, FocusStartsOnButton1AndTabWalksTheListedOrder) {
  Open();
  EXPECT_EQ(GetFocus(), C("Button1"));
  std::vector<HWND> walked;
  HWND at = C("Button1");
  // One step more than the table has entries: 24 stops give 25 windows, and the last one shows
  // whether the order closes into a ring.
  for (size_t i = 0; i <= std::size(kTabOrder); ++i) {
    walked.push_back(at);
    // This only asks which control would come next; the focus stays put. The next test presses the
    // real key.
    at = GetNextDlgTabItem(Form(), at, FALSE);
  }
  for (size_t i = 0; i < std::size(kTabOrder); ++i) {
    EXPECT_EQ(walked[i], C(kTabOrder[i])) << "stop " << i << " should be " << kTabOrder[i];
  }
  EXPECT_EQ(walked.back(), C("Button1")) << "Tab comes round to Button1";
}

TEST_F(KeyboardTest, TabKeyMovesThroughPanelsAndSelectsWholeText) {
  Open();
  PressKey(Form(), VK_TAB);
  EXPECT_EQ(GetFocus(), C("Button3"));
  // From Button3, four Tabs pass Button4, Edit1 and Button10 and end on Edit2.
  for (int i = 0; i < 4; ++i) PressKey(Form(), VK_TAB);
  ASSERT_EQ(GetFocus(), C("Edit2"));
  EXPECT_EQ(Selection(C("Edit2")), Range(0, 7));  // "default"
  PressKey(Form(), VK_TAB);
  PressKey(Form(), VK_TAB);
  PressKey(Form(), VK_TAB);
  EXPECT_EQ(GetFocus(), C("Edit5"));
}

TEST_F(KeyboardTest, FocusGivenOtherwiseSelectsAllButAClickIntoTheBoxDoesNot) {
  Open();
  // Leaves a bare caret inside the text first, so that a full selection afterwards can only come
  // from gaining the focus.
  SendMessageW(C("Edit3"), EM_SETSEL, 2, 2);
  SetFocus(C("Edit3"));
  EXPECT_EQ(Selection(C("Edit3")), Range(0, 10));  // "seikai.bmp"
  SetFocus(C("SpinEdit1"));
  EXPECT_EQ(Selection(C("SpinEdit1")), Range(0, 1));
  ClickAt(Form(), C("Edit4"));
  ASSERT_EQ(GetFocus(), C("Edit4"));
  // Only equality is checked, since where the caret lands depends on the font and the place
  // clicked.
  auto [start, end] = Selection(C("Edit4"));
  EXPECT_EQ(start, end) << "a click places the caret";
}

TEST_F(KeyboardTest, GlyphButtonsTakeNoFocus) {
  // The defaults' files, so that the apply has no row to report.
  for (const char* name :
       {"seikai.bmp", "seikai.wav", "machigai.bmp", "machigai.wav", "mascotd.bmp"}) {
    WriteBytes(folder_.Dir() + name, "x");
  }
  Open();
  SetFocus(C("Edit6"));
  ClickAt(Form(), C("SpeedButton1"));
  EXPECT_EQ(GetFocus(), C("Edit6"));
  ClickAt(Form(), C("SpeedButton2"));
  // The help opens a window of its own; closed, the focus is back in place.
  DestroyWindow(FindWindowW(nullptr, ui::kGuideTitle));
  Pump(Form(), 50);
  EXPECT_EQ(GetFocus(), C("Edit6"));
}

// The first focus does not come through the dialog manager; Enter must still
// press Button1, and the window must still have no default button.
TEST_F(KeyboardTest, EnterAtStartPressesButton1) {
  Open();
  ASSERT_EQ(GetFocus(), C("Button1"));
  EXPECT_NE(HIWORD(SendMessageW(Form(), DM_GETDEFID, 0, 0)), DC_HASDEFID);
  // The watcher must be set up before Enter is pressed, as the question comes up in answer to that
  // key. Cancelling it keeps the window open, which the last check relies on.
  BoxAnswerer question(L"警告", [](HWND box) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  PressKey(Form(), VK_RETURN);
  EXPECT_TRUE(question.Finish()) << "Enter did not bring the quit question";
  EXPECT_TRUE(IsWindowVisible(Form()));
}

TEST_F(KeyboardTest, NoControlIsTheDefaultOrCancelButton) {
  Open();
  for (const char* name : kTabOrder) {
    // With no default button, the dialog manager turns Enter into an IDOK command and Escape into
    // IDCANCEL. A control that happened to carry either id would then act on those keys.
    int id = GetDlgCtrlID(C(name));
    EXPECT_NE(id, IDOK) << name;
    EXPECT_NE(id, IDCANCEL) << name;
  }
  EXPECT_NE(HIWORD(SendMessageW(Form(), DM_GETDEFID, 0, 0)), DC_HASDEFID);
  SetFocus(C("Edit2"));
  PressKey(Form(), VK_RETURN);
  PressKey(Form(), VK_ESCAPE);
  EXPECT_TRUE(IsWindowVisible(Form()));
  EXPECT_EQ(GetFocus(), C("Edit2"));
  // Neither key may change the text or leave the box.
  EXPECT_EQ(AnsiTextOf(C("Edit2")), "default");
}

}  // namespace
}  // namespace efx::test
