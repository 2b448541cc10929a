// The file dialogs on the real window open on a type that lists every file
// the dialog takes, named in Japanese and read whole; the other types follow.
#include <windows.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_actions.h"

namespace efx::test {
namespace {

struct DialogCase {
  const char* button;
  std::vector<std::wstring> types;
  std::vector<const wchar_t*> listed;  // files each of a kind the dialog takes
};

const DialogCase kDialogs[] = {
    {"Button5",
     {L"絵（すべての種類）", L"ﾋﾞｯﾄﾏｯﾌﾟ（*.bmp)"},
     {L"a.bmp", L"b.png", L"c.jpg", L"d.jpeg", L"e.gif"}},
    {"Button6",
     {L"音（すべての種類）", L"wav(*.wav)", L"wav,mid(*.wav,*.mid)"},
     {L"f.wav", L"g.mid", L"h.mp3", L"i.m4a", L"j.wma", L"k.flac", L"l.ogg"}},
    {"Button4",
     {L"設定ファイル（すべての種類）", L"namefile(*.nam)", L"all file(*.*)",
      L"セットファイルと絵・音(*.zip)"},
     {L"m.nam", L"n.zip"}},
    {"Button10",
     {L"設定ファイル（すべての種類）", L"namefile(*.nam)", L"all file(*.*)",
      L"セットファイルと絵・音(*.zip)"},
     {L"m.nam", L"n.zip"}},
};

// Whether the selected type's name fits the type box's text area.
bool ShownWhole(HWND dialog, const std::wstring& name) {
  HWND types = GetDlgItem(dialog, cmb1);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(types, &info)) return false;
  HDC dc = GetDC(types);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(types, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(types, dc);
  return size.cx <= info.rcItem.right - info.rcItem.left;
}

using DialogTypesTest = FormTest;

TEST_F(DialogTypesTest, EachDialogOpensOnEveryKindItTakesNamedWhole) {
  for (const DialogCase& c : kDialogs) {
    for (const wchar_t* name : c.listed) {
      WriteBytes(folder_.Dir() + Ansi(name), "x");
    }
  }
  Open();
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.button);
    std::vector<std::wstring> types;
    int selected = -1;
    bool whole = false;
    std::vector<std::wstring> missing;
    PressWithDialog(C(c.button), [&](HWND dialog) {
      types = FilterNames(dialog);
      selected = SelectedFilter(dialog);
      whole = !types.empty() && ShownWhole(dialog, types[0]);
      for (const wchar_t* name : c.listed) {
        if (!WaitUntil([&] { return SelectListItem(dialog, name); }, 5000)) {
          missing.push_back(name);
        }
      }
      Cancel(dialog);
    });
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(whole) << Ansi(types.empty() ? L"" : types[0]) << " is cut off";
    for (const std::wstring& name : missing) ADD_FAILURE() << Ansi(name) << " is not listed";
  }
}

}  // namespace
}  // namespace efx::test
