/*
 * Drives a numeric edit box with two arrows inside it by sending window messages to the real
 * controls, and checks the text, value, selection and change events that result. Start sets the
 * text and empties the log of the shared parent window, the action under test follows, and
 * ChangedTexts reads what was logged since. Messages are sent rather than posted, so their effects
 * are complete when the next line checks them. The text parser is also tested alone, without a
 * window.
 */
#include "ui/controls/spin_edit.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "controls/test_window.h"
#include "ui/controls/spin_arrows.h"

namespace efx::ui {
namespace {

using test::WindowTextA;

constexpr int kSpinId = 42;

struct ValueCase {
  const char* text;
  int value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class SpinTextValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(SpinTextValueTest, ReadsTheWholeNumberOrTheMinimum) {
  EXPECT_EQ(SpinTextValue(GetParam().text, 1), GetParam().value) << '"' << GetParam().text << '"';
}

// Leading spaces and one sign are accepted, and $ starts a hexadecimal number, so "-$A" is -10.
// Anything left over after the digits, as in "7 " or "1.5", voids the whole text and gives the
// minimum 1. So does overflow: 2147483647 passes, 2147483648 is one too many.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinTextValueTest,
    testing::Values(ValueCase{"", 1}, ValueCase{"7", 7}, ValueCase{"15", 15}, ValueCase{"  7", 7},
                    ValueCase{"+7", 7}, ValueCase{"-3", -3}, ValueCase{"0", 0}, ValueCase{"35", 35},
                    ValueCase{"$A", 10}, ValueCase{"$a", 10}, ValueCase{"-$A", -10},
                    ValueCase{"$", 1}, ValueCase{"-", 1}, ValueCase{"+", 1}, ValueCase{" ", 1},
                    ValueCase{"1.5", 1}, ValueCase{"1.", 1}, ValueCase{"7 ", 1},
                    ValueCase{"1 2", 1}, ValueCase{"$G", 1}, ValueCase{"A", 1},
                    ValueCase{"0x10", 1}, ValueCase{"--1", 1}, ValueCase{"2147483647", INT_MAX},
                    ValueCase{"-2147483648", INT_MIN}, ValueCase{"2147483648", 1},
                    ValueCase{"99999999999999999999", 1}, ValueCase{"$7FFFFFFF", INT_MAX},
                    ValueCase{"$FFFFFFFFF", 1}));

// A minimum other than 1 shows that the fallback comes from the argument. It is no lower bound:
// "3" stays 3 although the minimum is 5.
TEST(SpinTextValue, NoNumberCountsAsTheGivenMinimum) {
  EXPECT_EQ(SpinTextValue("", 5), 5);
  EXPECT_EQ(SpinTextValue("-", 5), 5);
  EXPECT_EQ(SpinTextValue("3", 5), 3);
}

class SpinEditTest : public testing::Test {
 protected:
  SpinEditTest() : spin_(SpinEdit::Create(window_.Handle(), kSpinId, {10, 10, 51, 34}, {})) {}
  ~SpinEditTest() override {
    // The parent outlives the test, so the box is destroyed here. The log is cleared afterwards,
    // to drop anything the destruction itself may record before the next test starts.
    DestroyWindow(spin_.Handle());
    window_.Changes().clear();
  }

  HWND Edit() const { return spin_.Handle(); }
  HWND Arrows() const { return GetWindow(Edit(), GW_CHILD); }

  // Puts text in the box, caret at its end, and forgets its change event.
  void Start(const std::string& text) {
    SetWindowTextA(Edit(), text.c_str());
    // Typed characters go in at the caret, so its place matters: with the caret in front, typing 5
    // into "3" would give "53", not "35".
    SendMessageW(Edit(), EM_SETSEL, text.size(), text.size());
    window_.Changes().clear();
  }

  std::vector<std::string> ChangedTexts() {
    std::vector<std::string> texts;
    for (const auto& change : window_.Changes()) {
      EXPECT_EQ(change.id, kSpinId);
      texts.push_back(change.text);
    }
    return texts;
  }

  // A positive part gives a point near the top edge, on the up arrow; otherwise the point is near
  // the bottom edge, on the down arrow.
  LPARAM ArrowPoint(int part) const {
    RECT client;
    GetClientRect(Arrows(), &client);
    return MAKELPARAM(client.right / 2, part > 0 ? 1 : client.bottom - 2);
  }

  void PressArrow(int part) {
    SendMessageW(Arrows(), WM_LBUTTONDOWN, MK_LBUTTON, ArrowPoint(part));
  }
  void ReleaseArrow(LPARAM point) { SendMessageW(Arrows(), WM_LBUTTONUP, 0, point); }
  void ClickArrow(int part) {
    PressArrow(part);
    ReleaseArrow(ArrowPoint(part));
  }
  // Sends the timer message directly, so a test decides how many repeats happen and need not wait
  // for the real timer.
  void FireRepeat() { SendMessageW(Arrows(), WM_TIMER, kSpinRepeatTimer, 0); }

  std::pair<DWORD, DWORD> Selection() const {
    DWORD start = 0, end = 0;
    SendMessageW(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  // Declared before spin_ because members are initialised in this order and spin_ needs the
  // parent's handle.
  test::TestWindow& window_ = test::TestWindow::Shared();
  SpinEdit spin_;
};

TEST_F(SpinEditTest, StartsAtTheMinimumWithArrowsInsideTheBox) {
  EXPECT_EQ(WindowTextA(Edit()), "1");
  EXPECT_TRUE(ChangedTexts().empty());
  EXPECT_EQ(spin_.Value(), 1);
  EXPECT_EQ(GetDlgCtrlID(Edit()), kSpinId);
  ASSERT_NE(Arrows(), nullptr);
  EXPECT_FALSE(GetWindowLongW(Arrows(), GWL_STYLE) & WS_TABSTOP);
  EXPECT_EQ(HIWORD(SendMessageW(Edit(), EM_GETMARGINS, 0, 0)), kSpinArrowsWidth);
}

TEST_F(SpinEditTest, SetValueRaisesAChangeOnlyWhenTheTextChanges) {
  spin_.SetValue(1);
  spin_.SetValue(7);
  spin_.SetValue(7);
  EXPECT_EQ(spin_.Value(), 7);
  EXPECT_EQ(ChangedTexts(), (std::vector<std::string>{"7"}));
}

TEST_F(SpinEditTest, FontChangeKeepsTheTextClearOfTheArrows) {
  SendMessageW(Edit(), WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  EXPECT_EQ(HIWORD(SendMessageW(Edit(), EM_GETMARGINS, 0, 0)), kSpinArrowsWidth);
}

struct TypingCase {
  const char* start;
  std::wstring typed;
  const char* text;
  std::vector<std::string> changes;
};

void PrintTo(const TypingCase& c, std::ostream* os) {
  *os << '"' << c.start << "\" typed ";
  for (wchar_t ch : c.typed) {
    if (ch >= L' ' && ch < 0x7F)
      *os << static_cast<char>(ch);
    else
      *os << "\\x" << std::hex << static_cast<unsigned>(ch) << std::dec;
  }
}

class SpinTypingTest : public SpinEditTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(SpinTypingTest, FiltersTypedCharacters) {
  const TypingCase& typing = GetParam();
  Start(typing.start);
  for (wchar_t c : typing.typed) SendMessageW(Edit(), WM_CHAR, c, 1);
  EXPECT_EQ(WindowTextA(Edit()), typing.text);
  EXPECT_EQ(ChangedTexts(), typing.changes);
}

// Signs and the point pass even where the result is no number yet, as with "-"; a rejected
// character raises no event. The box stops at two characters, so "123" leaves "12". The range is
// not enforced while typing: "3" followed by x5 becomes "35", above 20.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpinTypingTest,
    testing::Values(TypingCase{"", L"15", "15", {"1", "15"}}, TypingCase{"", L"a", "", {}},
                    TypingCase{"", L" ", "", {}}, TypingCase{"", L"\r", "", {}},
                    TypingCase{"", L"$", "", {}}, TypingCase{"", L"\x3042", "", {}},
                    TypingCase{"", L"-", "-", {"-"}}, TypingCase{"", L"+7", "+7", {"+", "+7"}},
                    TypingCase{"", L".", ".", {"."}}, TypingCase{"", L"123", "12", {"1", "12"}},
                    TypingCase{"12", L"\b", "1", {"1"}}, TypingCase{"3", L"x5", "35", {"35"}}));

TEST_F(SpinEditTest, TypingOneThenFiveGivesValuesOneThenFifteen) {
  Start("");
  std::vector<int> values;
  for (wchar_t c : std::wstring(L"15")) {
    SendMessageW(Edit(), WM_CHAR, c, 1);
    values.push_back(spin_.Value());
  }
  EXPECT_EQ(values, (std::vector<int>{1, 15}));
  EXPECT_EQ(ChangedTexts(), (std::vector<std::string>{"1", "15"}));
}

enum class StepBy { Key, Arrow };

struct StepCase {
  const char* start;
  int delta;
  const char* text;
  std::vector<std::string> changes;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << '"' << c.start << (c.delta > 0 ? "\" up" : "\" down");
}

// Combine pairs each way of stepping with each case, so the 13 cases run as 26 tests, and key and
// arrow must agree on text and events.
class SpinStepTest : public SpinEditTest,
                     public testing::WithParamInterface<std::tuple<StepBy, StepCase>> {
 protected:
  void Step(StepBy by, int delta) {
    if (by == StepBy::Arrow) return ClickArrow(delta);
    SendMessageW(Edit(), WM_KEYDOWN, delta > 0 ? VK_UP : VK_DOWN, 1);
  }
};

TEST_P(SpinStepTest, StepsWithinOneToTwenty) {
  auto [by, step] = GetParam();
  Start(step.start);
  Step(by, step.delta);
  EXPECT_EQ(WindowTextA(Edit()), step.text);
  EXPECT_EQ(ChangedTexts(), step.changes);
}

// The results follow from adding the step first and then bringing the sum into 1 to 20: "35" down
// is 34, then 20. Text without a number counts as 1, so "" up gives 2, and "" down gives 0, then
// 1. An event comes only if the text differs, hence none for "20" up.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpinStepTest,
    testing::Combine(testing::Values(StepBy::Key, StepBy::Arrow),
                     testing::Values(StepCase{"20", +1, "20", {}}, StepCase{"35", -1, "20", {"20"}},
                                     StepCase{"35", +1, "20", {"20"}}, StepCase{"", +1, "2", {"2"}},
                                     StepCase{"", -1, "1", {"1"}}, StepCase{"-", +1, "2", {"2"}},
                                     StepCase{"-", -1, "1", {"1"}}, StepCase{"1", -1, "1", {}},
                                     StepCase{"5", +1, "6", {"6"}}, StepCase{"5", -1, "4", {"4"}},
                                     StepCase{"0", +1, "1", {"1"}}, StepCase{"-5", -1, "1", {"1"}},
                                     StepCase{"$A", +1, "11", {"11"}})));

TEST_F(SpinEditTest, PastedTextIsNotFiltered) {
  Start("");
  ASSERT_TRUE(OpenClipboard(window_.Handle()));
  EmptyClipboard();
  // SetClipboardData needs movable memory, and the size includes the terminating null that
  // CF_UNICODETEXT requires. Once that call succeeds the system owns the block, so it is not freed
  // here.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof L"$A");
  memcpy(GlobalLock(memory), L"$A", sizeof L"$A");
  GlobalUnlock(memory);
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
  CloseClipboard();
  SendMessageW(Edit(), WM_PASTE, 0, 0);
  EXPECT_EQ(WindowTextA(Edit()), "$A");
  EXPECT_EQ(spin_.Value(), 10);
  EXPECT_EQ(ChangedTexts(), (std::vector<std::string>{"$A"}));
}

struct FocusLossCase {
  const char* start;
  const char* text;
  std::vector<std::string> changes;
};

void PrintTo(const FocusLossCase& c, std::ostream* os) {
  *os << '"' << c.start << '"';
}

class SpinFocusLossTest : public SpinEditTest, public testing::WithParamInterface<FocusLossCase> {};

TEST_P(SpinFocusLossTest, CorrectsAValueOutsideTheRange) {
  // The box must really hold the focus, or moving it away below would cause no focus loss to test.
  // Start comes after that, so only the correction is logged.
  SetFocus(Edit());
  ASSERT_EQ(GetFocus(), Edit());
  Start(GetParam().start);
  SetFocus(window_.Other());
  EXPECT_EQ(WindowTextA(Edit()), GetParam().text);
  EXPECT_EQ(ChangedTexts(), GetParam().changes);
}

// Only real numbers are brought into range; text without one, such as "" or "-", is left as it is,
// unlike on a step.
INSTANTIATE_TEST_SUITE_P(Texts, SpinFocusLossTest,
                         testing::Values(FocusLossCase{"35", "20", {"20"}},
                                         FocusLossCase{"0", "1", {"1"}},
                                         FocusLossCase{"-5", "1", {"1"}}, FocusLossCase{"", "", {}},
                                         FocusLossCase{"-", "-", {}}, FocusLossCase{"7", "7", {}}));

TEST_F(SpinEditTest, SelectsItsTextWhenTheFocusArrivesOtherThanByAClickIntoIt) {
  Start("12");
  SetFocus(window_.Other());
  SetFocus(Edit());
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{2}));

  // Moving the focus away first makes the click a new arrival. Equal ends mean a bare caret, so
  // here the text is not selected.
  SetFocus(window_.Other());
  SendMessageW(Edit(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 5));
  SendMessageW(Edit(), WM_LBUTTONUP, 0, MAKELPARAM(3, 5));
  EXPECT_EQ(GetFocus(), Edit());
  auto [start, end] = Selection();
  EXPECT_EQ(start, end);
}

TEST_F(SpinEditTest, ClickingAnArrowFocusesTheBoxAndSelectsItsText) {
  Start("12");
  SetFocus(window_.Other());
  PressArrow(-1);
  EXPECT_EQ(GetFocus(), Edit());
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{2}));
  ReleaseArrow(ArrowPoint(-1));
  EXPECT_EQ(WindowTextA(Edit()), "11");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{2}));
}

// The press alone changes nothing. Three repeats take 1 to 4 and the release adds the last step to
// 5; a timer message arriving after that is ignored.
TEST_F(SpinEditTest, HoldingAnArrowRepeatsAndTheReleaseAddsItsStep) {
  Start("1");
  PressArrow(+1);
  EXPECT_EQ(WindowTextA(Edit()), "1");
  for (int i = 0; i < 3; ++i) FireRepeat();
  ReleaseArrow(ArrowPoint(+1));
  EXPECT_EQ(ChangedTexts(), (std::vector<std::string>{"2", "3", "4", "5"}));
  FireRepeat();
  EXPECT_EQ(WindowTextA(Edit()), "5");
}

// KillTimer succeeds only if the timer exists. Its failure after the first release shows that the
// timer had ended, and its success during the second press shows that the press had started it.
TEST_F(SpinEditTest, HoldingArmsTheRepeatTimerAndReleasingEndsIt) {
  PressArrow(+1);
  ReleaseArrow(ArrowPoint(+1));
  EXPECT_FALSE(KillTimer(Arrows(), kSpinRepeatTimer));
  PressArrow(+1);
  EXPECT_TRUE(KillTimer(Arrows(), kSpinRepeatTimer));
  ReleaseArrow(ArrowPoint(+1));
}

// With the mouse over the other arrow, neither a repeat nor the release steps in either direction.
TEST_F(SpinEditTest, NoStepWhileOrWhenTheMouseLeavesThePressedArrow) {
  Start("5");
  PressArrow(+1);
  SendMessageW(Arrows(), WM_MOUSEMOVE, MK_LBUTTON, ArrowPoint(-1));
  FireRepeat();
  ReleaseArrow(ArrowPoint(-1));
  EXPECT_EQ(WindowTextA(Edit()), "5");
  EXPECT_TRUE(ChangedTexts().empty());
}

}  // namespace
}  // namespace efx::ui
