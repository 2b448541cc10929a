#pragma once
// The file-open, picture-open and file-save dialogs. comdlg32 is loaded on
// first use so that start-up does not pay for it.
#include <windows.h>

#include <optional>
#include <string>
#include <utility>

namespace efx::ui {

enum class FileDialogKind { Open, OpenPicture, Save };

struct FileDialogSpec {
  FileDialogKind kind = FileDialogKind::Open;
  // "text|pattern|text|pattern", as the layout gives it.
  std::wstring filter;
  // Added to a typed name that has none; empty for none.
  std::wstring defaultExt;
  // A button below the file list that closes the dialog asking for a
  // recording instead of a file (RecordingAsked).
  bool offersRecording = false;
};

inline constexpr WORD kRecordChoiceId = 0x3101;
inline constexpr wchar_t kRecordChoiceText[] = L"録音する(&R)...";

class FileDialog {
 public:
  explicit FileDialog(FileDialogSpec settings);

  // The chosen file's full path in the ANSI code page, or nothing when the
  // user cancels. Opens on the file and filter last chosen in this dialog.
  std::optional<std::string> Execute(HWND owner);
  // The file last chosen, as it is named.
  const std::wstring& LastFile() const { return lastFile_; }

  // The next Execute opens on this file (empty: no name, in the working
  // folder, where the last choice moved it) instead of the one last chosen.
  void ProposeFile(std::wstring file);

  // Whether the last Execute ended by the recording button; asked once.
  bool RecordingAsked() { return std::exchange(recordingAsked_, false); }

 private:
  FileDialogSpec settings_;
  std::wstring lastFile_;
  DWORD lastFilterIndex_ = 1;
  bool recordingAsked_ = false;
};

}  // namespace efx::ui
