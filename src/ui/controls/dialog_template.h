#pragma once
// A dialog template built in memory, for dialogs that need no resource.
#include <windows.h>

#include <vector>

namespace efx::ui {

struct DialogItem {
  WORD id;
  WORD classAtom;  // 0x0080 button, 0x0082 static
  const wchar_t* text;
  DWORD style;
  RECT bounds;  // left, top, width, height in dialog units
};

// Each item gets WS_CHILD | WS_VISIBLE added.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, SIZE size, const wchar_t* font, WORD pointSize);
  void Add(const DialogItem& item);
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Put(DWORD value);
  void Put(const wchar_t* text);
  void AlignTo(size_t bytes);

  std::vector<WORD> words_;
};

inline constexpr WORD kButtonAtom = 0x0080;
inline constexpr WORD kStaticAtom = 0x0082;

}  // namespace efx::ui
