#pragma once
// Sound boxes that ask for a recording: Ctrl+R with the focus in the box, or
// "録音..." at the top of the box's context menu (whose other items are the
// box's own), reaches the parent in WM_COMMAND with the box's id and
// kRecordRequest.
#include <windows.h>

namespace efx::ui {

// Clear of every notification code an edit box sends, and of kOpenRequest.
inline constexpr WORD kRecordRequest = 0x7E02;
inline constexpr wchar_t kRecordMenuText[] = L"録音(&R)...\tCtrl+R";

void RequestRecordingFromBox(HWND edit);

}  // namespace efx::ui
