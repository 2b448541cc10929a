/*
 * Finds the dialog that another thread of this process has opened, and works its controls through
 * window messages. The constructor starts a thread that runs Run with the id of the constructing
 * thread: it waits for a visible file dialog of that thread, waits for its file list, calls the
 * action, then waits for the window to go. A dialog still open after that is cancelled, so that
 * the blocked thread gets control back. The free functions below are the steps an action is made
 * of; WaitUntil does the timed waiting.
 */
#include "controls/dialog_driver.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <initializer_list>
#include <vector>

namespace efx::test {
namespace {

// The first file dialog in a new Wine prefix can take long to appear; one
// that appears after the driver gave up would hang the test for good.
constexpr DWORD kAppearanceMs = 90000;

struct DialogSearch {
  DWORD thread;
  bool fileDialog;  // only one with a type list, not a question asked before it
  HWND found;
};

// Returning FALSE ends the enumeration at the first match, so found holds one window; TRUE passes
// on to the next.
BOOL CALLBACK MatchDialog(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<DialogSearch*>(lParam);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (GetWindowThreadProcessId(window, nullptr) != search->thread || !IsWindowVisible(window) ||
      std::wstring(className) != L"#32770" || (search->fileDialog && !GetDlgItem(window, cmb1))) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

HWND FindDialogOf(DWORD thread, bool fileDialog = false) {
  DialogSearch search{thread, fileDialog, nullptr};
  EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whatever else the dialog may have opened (a question, a message box) goes too.
void ForceClose(DWORD thread) {
  // Looks anew after each one closes, since a question and the dialog under it are two windows to
  // cancel.
  while (HWND dialog = FindDialogOf(thread)) {
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    WaitUntil([&] { return !IsWindow(dialog); });
  }
}

HWND FindListView(HWND dialog) {
  HWND view = FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr);
  return view ? FindWindowExW(view, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
}

}  // namespace

// The id is captured here, on the thread that will open the dialog; taken inside the lambda's body
// it would be the driver's own.
DialogDriver::DialogDriver(std::function<void(HWND)> action)
    : thread_([this, thread = GetCurrentThreadId(), action] { Run(thread, action); }) {}

DialogDriver::~DialogDriver() {
  if (thread_.joinable()) thread_.join();
}

bool DialogDriver::Finish() {
  if (thread_.joinable()) thread_.join();
  return succeeded_;
}

void DialogDriver::Run(DWORD dialogThread, const std::function<void(HWND)>& action) {
  HWND dialog = nullptr;
  if (!WaitUntil([&] { return (dialog = FindDialogOf(dialogThread, true)) != nullptr; },
                 kAppearanceMs)) {
    return;
  }
  // The dialog is visible before it has finished filling its controls.
  WaitUntil([&] { return FindListView(dialog) != nullptr; });
  action(dialog);
  // succeeded_ stays false when the window has to be cancelled by force, even though it then
  // closes.
  succeeded_ = WaitUntil([&] { return !IsWindow(dialog); });
  if (!succeeded_) ForceClose(dialogThread);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD patienceMs) {
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
  // 32 ms.
  for (DWORD start = GetTickCount(); GetTickCount() - start < patienceMs; Sleep(20)) {
    if (condition()) return true;
  }
  // Asks once more, for a condition met during the last sleep or a patience of 0.
  return condition();
}

struct ControlSearch {
  int id;
  HWND found;
};

// A CALLBACK function, not a lambda: the 32-bit convention differs.
BOOL CALLBACK MatchControlId(HWND child, LPARAM lParam) {
  auto* search = reinterpret_cast<ControlSearch*>(lParam);
  if (GetDlgCtrlID(child) != search->id) return TRUE;
  search->found = child;
  return FALSE;
}

HWND FindControl(HWND dialog, int id) {
  ControlSearch search{id, nullptr};
  // EnumChildWindows also visits children of children, which GetDlgItem does not.
  EnumChildWindows(dialog, MatchControlId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring ControlText(HWND control) {
  std::vector<wchar_t> text(GetWindowTextLengthW(control) + 1);
  GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  return text.data();
}

HWND FileNameField(HWND dialog) {
  HWND field = GetDlgItem(dialog, cmb13);
  return field ? field : GetDlgItem(dialog, edt1);
}

void ChooseFile(HWND dialog, const std::wstring& name) {
  SetWindowTextW(FileNameField(dialog), name.c_str());
  // Posted, not sent, so the driver is not held up while the dialog handles OK, and Run's time
  // limit still applies.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void Cancel(HWND dialog) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

void SelectFilter(HWND dialog, int index) {
  HWND filters = GetDlgItem(dialog, cmb1);
  SendMessageW(filters, CB_SETCURSEL, index, 0);
  // CB_SETCURSEL tells the parent nothing, so the notifications a person's choice would cause are
  // sent by hand.
  for (WORD notification : {CBN_SELCHANGE, CBN_SELENDOK}) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification),
                 reinterpret_cast<LPARAM>(filters));
  }
}

int SelectedFilter(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0));
}

std::wstring DialogFolder(HWND dialog) {
  wchar_t folder[MAX_PATH * 2] = {};
  SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH * 2, reinterpret_cast<LPARAM>(folder));
  return folder;
}

bool SelectListItem(HWND dialog, const std::wstring& name) {
  HWND list = FindListView(dialog);
  int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[MAX_PATH] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    // The list may hide known extensions.
    if (name != text && name.substr(0, name.rfind(L'.')) != text) continue;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
    return true;
  }
  return false;
}

}  // namespace efx::test
