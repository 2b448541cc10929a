/*
 * Finds the controls of a running program's main window from outside and works its number
 * selector. The constructor looks the handles up once, panel by panel, and leaves null where
 * nothing matches, so callers check Missing() before they use the rest. The selector methods click
 * an arrow and then wait for the number to change, because the click is handled later, in the
 * other process.
 */
#include "e2e/remote_form1.h"

#include <cstdlib>

#include "e2e/remote_ui.h"

namespace efx::test::remote {
namespace {

// Only a control that also carries its layout text counts.
HWND Labelled(HWND parent, POINT at, const std::wstring& text) {
  HWND button = ChildAt(parent, L"Button", at);
  return button && Text(button) == text ? button : nullptr;
}

// Gives 0 for an empty text or one that does not begin with a number.
int SelectorNumber(HWND spin) {
  return std::atoi(AnsiText(spin).c_str());
}

}  // namespace

RemoteForm1::RemoteForm1(HWND window) : form(window) {
  HWND panel1 = ChildAt(form, nullptr, {16, 8}), panel2 = ChildAt(form, nullptr, {16, 80});
  HWND panel3 = ChildAt(form, nullptr, {16, 336});
  Button1 = Labelled(form, {368, 344}, L"おしまい");
  Button3 = Labelled(panel1, {8, 8}, L"初期化");
  Button4 = Labelled(panel1, {64, 8}, L"読込み");
  Button10 = Labelled(panel1, {480, 8}, L"書込み");
  Edit1 = ChildAt(panel1, L"Edit", {128, 32});
  SpinEdit1 = ChildAt(panel2, L"Edit", {16, 216});
  SpeedButton1 = ChildAt(panel3, nullptr, {16, 8});
  for (int i = 0; i < 6; ++i) fieldBoxes[i] = ChildAt(panel2, L"Edit", {112, 16 + 32 * i});
  // browse[i] shares a row with fieldBoxes[i + 1]: browse[0] lies at 48, which is 16 + 32 * 1.
  for (int i = 0; i < 5; ++i) browse[i] = Labelled(panel2, {432, 48 + 32 * i}, L"参照");
}

std::string RemoteForm1::Missing() const {
  std::string missing;
  auto note = [&](HWND control, const std::string& name) {
    if (!control) missing += name + " ";
  };
  note(form, "Form1");
  note(Button1, "Button1");
  note(Button3, "Button3");
  note(Button4, "Button4");
  note(Button10, "Button10");
  note(Edit1, "Edit1");
  note(SpinEdit1, "SpinEdit1");
  note(SpeedButton1, "SpeedButton1");
  for (int i = 0; i < 6; ++i) note(fieldBoxes[i], "Edit" + std::to_string(i + 2));
  for (int i = 0; i < 5; ++i) note(browse[i], "Button" + std::to_string(i + 5));
  return missing;
}

std::array<std::string, 6> RemoteForm1::FieldTexts() const {
  std::array<std::string, 6> texts;
  for (int i = 0; i < 6; ++i) texts[i] = AnsiText(fieldBoxes[i]);
  return texts;
}

bool RemoteForm1::StepSelector(int delta) {
  // A file being opened disables the window, which then drops the click.
  if (!WaitUntil([&] { return IsWindowEnabled(form) != FALSE; })) return false;
  HWND arrows = FindWindowExW(SpinEdit1, nullptr, nullptr, nullptr);
  if (!arrows) return false;
  RECT client;
  GetClientRect(arrows, &client);
  int quarter = client.bottom / 4;
  // Worked out before the click, as the posted click may change the number at any moment after it.
  std::string next = std::to_string(SelectorNumber(SpinEdit1) + delta);
  // The up arrow is the upper half: in a height of 20, up clicks at y 5 and down at y 15.
  ClickAt(arrows, {client.right / 2, delta > 0 ? quarter : client.bottom - quarter});
  return WaitForAnsiText(SpinEdit1, next);
}

bool RemoteForm1::StepSelectorTo(int n) {
  int shown = SelectorNumber(SpinEdit1);
  // For n = 3 this steps to 2 and the loop comes back up; n = 1 has to leave upwards, to 2.
  if (shown == n && !StepSelector(n > 1 ? -1 : 1)) return false;
  while ((shown = SelectorNumber(SpinEdit1)) != n) {
    if (!StepSelector(shown < n ? 1 : -1)) return false;
  }
  return true;
}

}  // namespace efx::test::remote
