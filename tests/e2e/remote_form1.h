#pragma once
// Form1 of a running efxtune.exe, its controls found from outside by class,
// position and text where the layout puts them.
#include <windows.h>

#include <array>
#include <string>

namespace efx::test::remote {

inline constexpr wchar_t kForm1Caption[] = L"計算練習の各種効果設定ユーティリティ Ver 1.20 R2";

struct RemoteForm1 {
  explicit RemoteForm1(HWND window);

  // Names the controls that could not be found; empty when all are there.
  std::string Missing() const;
  std::array<std::string, 6> FieldTexts() const;
  // One click on an arrow (+1 up, -1 down); true once the selector shows the next number.
  bool StepSelector(int delta);
  // Steps with the arrows until the selector shows n, leaving and coming back
  // when it already does, so that set n is shown afresh.
  bool StepSelectorTo(int n);

  HWND form;
  HWND Button1, Button3, Button4, Button10, Edit1, SpinEdit1, SpeedButton1;
  std::array<HWND, 6> fieldBoxes;  // Edit2 to Edit7
  std::array<HWND, 5> browse;      // Button5 to Button9
};

}  // namespace efx::test::remote
