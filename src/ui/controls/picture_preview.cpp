/*
 * Adds a child dialog to the common file dialog, showing the selected picture scaled down, its
 * size and a button for the full view. Attach puts the template, the hook and the object's address
 * into the dialog's structure; the hook takes the address from there, keeps it in the child's user
 * data and calls the other methods through it. ShowSelection replaces the path and bitmap that the
 * button and Draw then use. The object must outlive the dialog, which works with its template and
 * glyph.
 */
#include "ui/controls/picture_preview.h"

#include <dlgs.h>

#include <algorithm>
#include <string>

#include "ui/controls/hints.h"
#include "ui/controls/picture_file.h"
#include "ui/controls/picture_popup.h"

namespace efx::ui {
namespace {

constexpr wchar_t kNoPicture[] = L"画像:";
constexpr int kGlyphSize = 16;

// Dialog units. The standard controls fill the stc32 area; as tall as the
// template, it keeps the preview beside them rather than below.
constexpr SIZE kTemplateSize{116, 150};

DialogTemplate PreviewTemplate() {
  DialogTemplate preview(DS_3DLOOK | DS_CONTROL | WS_CHILD | WS_CLIPSIBLINGS, kTemplateSize,
                         L"MS Shell Dlg", 8);
  preview.Add({stc32, kStaticAtom, L"", 0, {0, 0, 4, kTemplateSize.cy}});
  preview.Add({kPreviewLabelId, kStaticAtom, kNoPicture, SS_LEFT | SS_NOPREFIX, {8, 8, 84, 10}});
  preview.Add({kPreviewButtonId,
               kButtonAtom,
               L"",
               BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP,
               {94, 5, 16, 14}});
  // SS_OWNERDRAW makes the static control ask for its content with WM_DRAWITEM, which the hook
  // passes to Draw.
  preview.Add({kPreviewImageId, kStaticAtom, L"", SS_OWNERDRAW, {8, 24, 102, 102}});
  return preview;
}

// A magnifying glass for the preview button.
HBITMAP MagnifierGlyph() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made to match the screen, not the memory DC: a new memory DC holds a monochrome bitmap, and
  // the glyph would be monochrome too.
  HBITMAP glyph = CreateCompatibleBitmap(screen, kGlyphSize, kGlyphSize);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, glyph);
  RECT all{0, 0, kGlyphSize, kGlyphSize};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, 2, 2, 11, 11);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 14, 14);
  SelectObject(dc, oldBrush);
  // SelectObject returns the pen it replaces, so this puts the old one back and deletes the drawn
  // one. The brush above is a stock object and needs no deleting.
  DeleteObject(SelectObject(dc, oldPen));
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  return glyph;
}

SIZE PictureSize(HBITMAP picture) {
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  return {info.bmWidth, std::abs(info.bmHeight)};
}

std::wstring SizeText(HBITMAP picture) {
  SIZE size = PictureSize(picture);
  wchar_t text[40];
  swprintf(text, 40, L" (%dx%d)", static_cast<int>(size.cx), static_cast<int>(size.cy));
  return text;
}

// Shrunk to fit, never enlarged, proportions kept, centred.
RECT FitInto(SIZE picture, const RECT& box) {
  LONG boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
  // The 1.0 is what forbids enlarging. A 400x200 picture in a 200x150 box gets min(1, 0.5, 0.75) =
  // 0.5, so 200x100, placed 25 below the top of the box.
  double scale = std::min({1.0, double(boxWidth) / picture.cx, double(boxHeight) / picture.cy});
  // A very flat picture would round down to nothing: 4000x1 at a scale of 0.05 still gets a height
  // of 1.
  LONG width = std::max(1L, LONG(picture.cx * scale)),
       height = std::max(1L, LONG(picture.cy * scale));
  LONG left = box.left + (boxWidth - width) / 2, top = box.top + (boxHeight - height) / 2;
  return {left, top, left + width, top + height};
}

// The child's parent is the file dialog itself, which answers CDM_GETFILEPATH. A negative length
// is a failure and gives an empty path.
std::wstring SelectedPath(HWND child) {
  wchar_t path[MAX_PATH * 4] = {};
  LRESULT length =
      SendMessageW(GetParent(child), CDM_GETFILEPATH, MAX_PATH * 4, reinterpret_cast<LPARAM>(path));
  return length > 0 ? path : L"";
}

}  // namespace

PicturePreview::PicturePreview() : template_(PreviewTemplate()), glyph_(MagnifierGlyph()) {}

PicturePreview::~PicturePreview() {
  // Destroy leaves picture_ null, so a bitmap freed there is not deleted again here.
  if (picture_) DeleteObject(picture_);
  DeleteObject(glyph_);
}

void PicturePreview::Attach(OPENFILENAMEW& dialog) {
  // The caller's flags are kept, but hInstance, lpfnHook and lCustData are taken over and cannot
  // serve the caller as well.
  dialog.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE;
  // The template handle is read as a pointer to the template.
  dialog.hInstance = reinterpret_cast<HINSTANCE>(const_cast<DLGTEMPLATE*>(template_.Get()));
  dialog.lpfnHook = Hook;
  dialog.lCustData = reinterpret_cast<LPARAM>(this);
}

UINT_PTR CALLBACK PicturePreview::Hook(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self =
        reinterpret_cast<PicturePreview*>(reinterpret_cast<OPENFILENAMEW*>(lParam)->lCustData);
    SetWindowLongPtrW(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->Init(child);
    return TRUE;
  }
  auto* self = reinterpret_cast<PicturePreview*>(GetWindowLongPtrW(child, GWLP_USERDATA));
  // Messages such as WM_SETFONT come before WM_INITDIALOG, when no object is stored yet; after
  // Destroy there is none either.
  if (!self) return FALSE;
  switch (message) {
    case WM_NOTIFY: {
      UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
      // A folder change counts as well, since the path shown until then may no longer be the
      // selection.
      if (code == CDN_INITDONE || code == CDN_SELCHANGE || code == CDN_FOLDERCHANGE) {
        self->ShowSelection(child);
      }
      return FALSE;
    }
    case WM_DRAWITEM:
      if (wParam != kPreviewImageId) return FALSE;
      self->Draw(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != kPreviewButtonId || HIWORD(wParam) != BN_CLICKED) return FALSE;
      ShowPictureFullSize(GetParent(child), self->path_);
      return TRUE;
    case WM_DESTROY:
      self->Destroy(child);
      return FALSE;
  }
  return FALSE;
}

void PicturePreview::Init(HWND child) {
  LRESULT font = SendMessageW(GetParent(child), WM_GETFONT, 0, 0);
  // The label and the button take the file dialog's own font instead of the one named in the
  // template.
  for (int id : {kPreviewLabelId, kPreviewButtonId}) {
    SendDlgItemMessageW(child, id, WM_SETFONT, font, FALSE);
  }
  HWND button = GetDlgItem(child, kPreviewButtonId);
  SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(glyph_));
  SetHint(button, kPreviewHint);
  ShowSelection(child);
}

// Called at the start and for each change. The old bitmap is deleted before its handle is
// overwritten, and picture_ is null when the new selection cannot be loaded.
void PicturePreview::ShowSelection(HWND child) {
  if (picture_) DeleteObject(picture_);
  path_ = SelectedPath(child);
  picture_ = LoadPictureFile(path_);
  SetDlgItemTextW(child, kPreviewLabelId, picture_ ? SizeText(picture_).c_str() : kNoPicture);
  // Enabled only for a picture that was loaded, so a click finds a path_ that could be read when
  // it was selected.
  EnableWindow(GetDlgItem(child, kPreviewButtonId), picture_ != nullptr);
  InvalidateRect(GetDlgItem(child, kPreviewImageId), nullptr, TRUE);
}

void PicturePreview::Draw(const DRAWITEMSTRUCT& item) const {
  // Filling the whole area first removes the previous picture and clears the margins around a
  // smaller one; with no picture it stays blank.
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (!picture_) return;
  SIZE size = PictureSize(picture_);
  RECT fit = FitInto(size, item.rcItem);
  HDC source = CreateCompatibleDC(item.hDC);
  HGDIOBJ old = SelectObject(source, picture_);
  SetStretchBltMode(item.hDC, HALFTONE);
  SetBrushOrgEx(item.hDC, 0, 0, nullptr);
  StretchBlt(item.hDC, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top, source, 0, 0,
             size.cx, size.cy, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

void PicturePreview::Destroy(HWND child) {
  RemoveHint(GetDlgItem(child, kPreviewButtonId));
  if (picture_) DeleteObject(picture_);
  picture_ = nullptr;
  // With the pointer cleared, the hook ignores messages that still arrive after WM_DESTROY.
  SetWindowLongPtrW(child, GWLP_USERDATA, 0);
}

}  // namespace efx::ui
