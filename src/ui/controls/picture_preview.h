#pragma once
// The preview beside the picture dialog's file list: the selected picture
// scaled to fit, its size, and a button that shows it at full size.
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "ui/controls/dialog_template.h"

namespace efx::ui {

inline constexpr WORD kPreviewLabelId = 0x3001;
inline constexpr WORD kPreviewImageId = 0x3002;
inline constexpr WORD kPreviewButtonId = 0x3003;
inline constexpr wchar_t kPreviewHint[] = L"ﾌﾟﾚﾋﾞｭｰ";

class PicturePreview {
 public:
  PicturePreview();
  ~PicturePreview();
  PicturePreview(const PicturePreview&) = delete;
  PicturePreview& operator=(const PicturePreview&) = delete;

  // Adds the preview to a dialog that has not been run yet.
  void Attach(OPENFILENAMEW& dialog);

 private:
  static UINT_PTR CALLBACK Hook(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
  void Init(HWND child);
  void ShowSelection(HWND child);
  void Draw(const DRAWITEMSTRUCT& item) const;
  void Destroy(HWND child);

  DialogTemplate template_;
  HBITMAP picture_ = nullptr;
  HBITMAP glyph_ = nullptr;
  std::wstring path_;
};

}  // namespace efx::ui
