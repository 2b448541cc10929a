#pragma once
// The question before work not yet saved would be lost: 保存する, 保存しない
// or キャンセル.
#include <windows.h>

namespace efx::ui {

enum class SaveAnswer { Save, DontSave, Cancel };

// A warning box owned by owner; Esc and closing the box cancel.
SaveAnswer AskToSave(HWND owner, const wchar_t* caption, const wchar_t* text);

}  // namespace efx::ui
