#include "ui/controls/picture_file.h"

#include "media/preview_file.h"
#include "system/wide_path.h"

namespace efx::ui {

// A picture the system cannot read as it stands is shown from the bitmap
// applying the set would write.
HBITMAP LoadPictureFile(const std::wstring& path) {
  std::optional<PreviewFile> preview = PreviewFile::For(AnsiPath(path), DrillMedia::Picture);
  if (!preview) return nullptr;
  const std::wstring& shown = preview->MadeFile().empty() ? path : preview->MadeFile();
  return static_cast<HBITMAP>(LoadImageW(nullptr, shown.c_str(), IMAGE_BITMAP, 0, 0,
                                         LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

}  // namespace efx::ui
