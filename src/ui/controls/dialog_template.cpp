/*
 * Builds a DLGTEMPLATE and its items as one run of words. The constructor writes the header; each
 * Add appends an item and raises the header's count, so the template is complete after every call.
 * A pointer from Get holds only until the next Add, which may move the words.
 */
#include "ui/controls/dialog_template.h"

#include <initializer_list>

namespace efx::ui {
namespace {

// Two DWORDs are four words, so the count is at index 4.
constexpr size_t kItemCountOffset = 4;  // in words: after style and extended style

}  // namespace

DialogTemplate::DialogTemplate(DWORD style, SIZE size, const wchar_t* font, WORD pointSize) {
  // DS_SETFONT announces the point size and font name that follow the title.
  Put(style | DS_SETFONT);
  Put(DWORD{0});        // extended style
  words_.push_back(0);  // item count
  for (LONG value : {LONG{0}, LONG{0}, size.cx, size.cy})
    words_.push_back(static_cast<WORD>(value));
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the standard dialog class
  Put(L"");             // no title
  words_.push_back(pointSize);
  Put(font);
}

void DialogTemplate::Add(const DialogItem& item) {
  // Windows looks for each item on a DWORD boundary: after 27 words (54 bytes) one zero word is
  // added.
  AlignTo(sizeof(DWORD));
  Put(item.style | WS_CHILD | WS_VISIBLE);
  Put(DWORD{0});
  for (LONG value : {item.bounds.left, item.bounds.top, item.bounds.right, item.bounds.bottom}) {
    words_.push_back(static_cast<WORD>(value));
  }
  words_.push_back(item.id);
  // 0xFFFF says that a class atom follows instead of a class name.
  words_.push_back(0xFFFF);
  words_.push_back(item.classAtom);
  Put(item.text);
  words_.push_back(0);  // no creation data
  ++words_[kItemCountOffset];
}

void DialogTemplate::Put(DWORD value) {
  words_.push_back(LOWORD(value));
  words_.push_back(HIWORD(value));
}

void DialogTemplate::Put(const wchar_t* text) {
  // The test comes after the push, so the closing NUL is written too; L"" gives one zero word.
  do {
    words_.push_back(*text);
  } while (*text++);
}

void DialogTemplate::AlignTo(size_t bytes) {
  while (words_.size() * sizeof(WORD) % bytes) words_.push_back(0);
}

}  // namespace efx::ui
