// Ctrl+R and the context menu of a sound box.
#include "ui/controls/record_request.h"

#include "ui/controls/subclass.h"

namespace efx::ui {
namespace {

constexpr wchar_t kLayer[] = L"efx.recordrequest.proc";
// Windows sets bit 30 of WM_KEYDOWN's lParam when the key was already down, so holding Ctrl+R
// sends one request and not one for each auto-repeat.
constexpr LPARAM kKeyWasDown = 1 << 30;
constexpr wchar_t kCtrlR = 0x12;

// Numbered from 1 because TrackPopupMenu returns 0 when the menu is closed without a choice.
enum MenuItem : UINT { kRecord = 1, kUndo, kCut, kCopy, kPaste, kDelete, kSelectAll };

// Takes the form of an edit box's own notification: id in the low word, code in the high word, box
// in lParam. It is sent, not posted, so it returns only once the parent has handled it.
void Request(HWND edit) {
  SendMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), kRecordRequest),
               reinterpret_cast<LPARAM>(edit));
}

// The box's own menu is made inside the control and cannot be added to: the
// same items, doing the same, follow the recording.
void ShowMenu(HWND edit, LPARAM at) {
  // The casts keep the sign, since screen coordinates are negative left of or above the main
  // monitor: a low word of 0xFFF6 is -10, not 65526.
  POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  if (at == static_cast<LPARAM>(-1)) {  // Shift+F10 or the menu key
    RECT r;
    GetWindowRect(edit, &r);
    point = {r.left + 8, r.bottom};
  }
  DWORD from = 0, to = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  // Equal ends mean a bare caret with nothing selected, which greys cut, copy and delete.
  const bool selected = from != to, writable = !(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
  const bool canPaste = IsClipboardFormatAvailable(CF_UNICODETEXT) != 0;
  const auto on = [](bool enabled) { return MF_STRING | (enabled ? 0 : MF_GRAYED); };
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kRecord, kRecordMenuText);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, on(SendMessageW(edit, EM_CANUNDO, 0, 0) != 0), kUndo, L"元に戻す(&U)");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, on(selected && writable), kCut, L"切り取り(&T)");
  AppendMenuW(menu, on(selected), kCopy, L"コピー(&C)");
  AppendMenuW(menu, on(canPaste && writable), kPaste, L"貼り付け(&P)");
  AppendMenuW(menu, on(selected && writable), kDelete, L"削除(&D)");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, on(GetWindowTextLengthW(edit) > 0), kSelectAll, L"すべて選択(&A)");
  SetFocus(edit);
  // TPM_RETURNCMD hands the choice back here instead of sending WM_COMMAND, so the item numbers
  // cannot be mistaken for control ids.
  const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x,
                                     point.y, 0, edit, nullptr);
  DestroyMenu(menu);
  switch (chosen) {
    case kRecord:
      return Request(edit);
    case kUndo:
      SendMessageW(edit, WM_UNDO, 0, 0);
      return;
    case kCut:
      SendMessageW(edit, WM_CUT, 0, 0);
      return;
    case kCopy:
      SendMessageW(edit, WM_COPY, 0, 0);
      return;
    case kPaste:
      SendMessageW(edit, WM_PASTE, 0, 0);
      return;
    case kDelete:
      SendMessageW(edit, WM_CLEAR, 0, 0);
      return;
    case kSelectAll:
      SendMessageW(edit, EM_SETSEL, 0, -1);
      return;
    default:
      return;
  }
}

LRESULT CALLBACK RecordRequestProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
      ShowMenu(edit, lParam);
      return 0;
    case WM_KEYDOWN:
      // GetKeyState is negative while a key is down. Alt must be up, so AltGr, which counts as
      // Ctrl+Alt, still types its character.
      if (wParam == 'R' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 &&
          !(lParam & kKeyWasDown)) {
        Request(edit);
        return 0;
      }
      break;
    case WM_CHAR:
      // The character message is made from the key press separately, so handling WM_KEYDOWN does
      // not stop it.
      if (wParam == kCtrlR) return 0;  // the box would beep at it
      break;
    default:
      break;
  }
  return CallReplacedProc(kLayer, edit, message, wParam, lParam);
}

}  // namespace

void RequestRecordingFromBox(HWND edit) {
  Subclass(edit, kLayer, RecordRequestProc);
}

}  // namespace efx::ui
