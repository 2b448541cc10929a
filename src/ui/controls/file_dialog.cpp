/*
 * Runs the common open and save dialogs, starting on the file and filter kept from the last
 * accepted choice. Execute fills an OPENFILENAMEW from the settings and that state, adds the
 * picture preview or the recording button where the settings ask for them, and stores the outcome
 * only when the dialog is accepted. A press of the recording button goes through RecordChoiceHook,
 * which sets recordingAsked_ and cancels the dialog; Execute then returns nothing, and
 * RecordingAsked tells this apart from a plain cancel.
 */
#include "ui/controls/file_dialog.h"

#include <commdlg.h>
#include <dlgs.h>

#include <utility>
#include <vector>

#include "system/lazy_dll.h"
#include "system/wide_path.h"
#include "ui/controls/dialog_template.h"
#include "ui/controls/picture_preview.h"

namespace efx::ui {
namespace {

constexpr wchar_t kComdlg32[] = L"comdlg32.dll";
constexpr DWORD kPathCapacity = 1024;

// "text|pattern|..." becomes the dialog's list of strings, ending in two zeros.
std::wstring DialogFilter(std::wstring filter) {
  // Text|*.txt becomes Text, a zero, *.txt and the two closing zeros; an empty filter gives just
  // the two zeros.
  for (wchar_t& c : filter) {
    if (c == L'|') c = L'\0';
  }
  return filter + std::wstring(2, L'\0');
}

// Dialog units: below the standard controls (stc32), the recording button.
DialogTemplate RecordChoiceTemplate() {
  DialogTemplate choice(DS_3DLOOK | DS_CONTROL | WS_CHILD | WS_CLIPSIBLINGS, {200, 24},
                        L"MS Shell Dlg", 8);
  choice.Add({stc32, kStaticAtom, L"", 0, {0, 0, 200, 2}});
  choice.Add({kRecordChoiceId,
              kButtonAtom,
              kRecordChoiceText,
              BS_PUSHBUTTON | WS_TABSTOP,
              {6, 6, 80, 14}});
  return choice;
}

// The press ends the dialog as its cancel does, the request noted.
UINT_PTR CALLBACK RecordChoiceHook(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lCustData carries the address of Execute's recordingAsked_; stored with the child window, it
    // is at hand for the later WM_COMMAND.
    SetWindowLongPtrW(child, GWLP_USERDATA, reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kRecordChoiceId && HIWORD(wParam) == BN_CLICKED) {
    *reinterpret_cast<bool*>(GetWindowLongPtrW(child, GWLP_USERDATA)) = true;
    // Posted, not sent, so the dialog handles the cancel after this hook has returned.
    PostMessageW(GetParent(child), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
  }
  return FALSE;
}

bool RunDialog(FileDialogKind kind, OPENFILENAMEW& dialog) {
  static LazyDllFunction<decltype(&GetOpenFileNameW)> openDialog{kComdlg32, "GetOpenFileNameW"};
  static LazyDllFunction<decltype(&GetSaveFileNameW)> saveDialog{kComdlg32, "GetSaveFileNameW"};
  return kind == FileDialogKind::Save ? saveDialog(&dialog) : openDialog(&dialog);
}

}  // namespace

FileDialog::FileDialog(FileDialogSpec settings) : settings_(std::move(settings)) {}

std::optional<std::string> FileDialog::Execute(HWND owner) {
  std::wstring filter = DialogFilter(settings_.filter);
  std::vector<wchar_t> file(kPathCapacity, L'\0');
  // The last element stays zero to end the string, so at most 1023 characters of the remembered
  // name are used.
  lastFile_.copy(file.data(), kPathCapacity - 1);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = lastFilterIndex_;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathCapacity;
  dialog.lpstrDefExt = settings_.defaultExt.empty() ? nullptr : settings_.defaultExt.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
  PicturePreview preview;
  if (settings_.kind == FileDialogKind::OpenPicture) preview.Attach(dialog);
  // Must live until RunDialog returns, because hInstance points into it.
  const DialogTemplate choice = RecordChoiceTemplate();
  recordingAsked_ = false;
  if (settings_.offersRecording) {
    dialog.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE;
    // The template handle is read as a pointer to the template.
    dialog.hInstance = reinterpret_cast<HINSTANCE>(const_cast<DLGTEMPLATE*>(choice.Get()));
    dialog.lpfnHook = RecordChoiceHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(&recordingAsked_);
  }
  // Cancel, failure and the recording button all leave here with the last file and filter
  // unchanged.
  if (!RunDialog(settings_.kind, dialog)) return std::nullopt;
  // nFileOffset is where the name starts: 8 in C:\work\a.txt, which makes the folder below
  // C:\work\.
  lastFile_ = file.data();
  lastFilterIndex_ = dialog.nFilterIndex;
  // Not every dialog moves there by itself when a whole path is typed.
  SetCurrentDirectoryW(lastFile_.substr(0, dialog.nFileOffset).c_str());
  return AnsiPath(lastFile_);
}

void FileDialog::ProposeFile(std::wstring file) {
  lastFile_ = std::move(file);
}

}  // namespace efx::ui
