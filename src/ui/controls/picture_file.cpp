#include "ui/controls/picture_file.h"

#include <memory>

#include "model/media_file.h"
#include "model/picture_reader.h"
#include "ui/controls/file_dialog.h"

namespace efx::ui {
namespace {

HBITMAP DecodedBitmap(PictureReader& picture) {
  const LONG width = static_cast<LONG>(picture.Width()),
             height = static_cast<LONG>(picture.Height());
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  const std::ptrdiff_t rowBytes = (std::ptrdiff_t{width} * 3 + 3) & ~std::ptrdiff_t{3};
  auto* lastRow = static_cast<unsigned char*>(bits) + rowBytes * (height - 1);
  if (!picture.ReadRows(0, picture.Height(), lastRow, -rowBytes)) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

}  // namespace

HBITMAP LoadPictureFile(const std::wstring& path) {
  const std::string ansiPath = AnsiPath(path);
  if (!IsConvertiblePicture(SniffFile(ansiPath))) {
    return static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  }
  std::unique_ptr<PictureReader> picture = PictureReader::Open(ansiPath);
  return picture ? DecodedBitmap(*picture) : nullptr;
}

}  // namespace efx::ui
