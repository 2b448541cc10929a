#include "ui/controls/font.h"

#include <cwchar>
#include <vector>

namespace efx::ui {
namespace {

struct CachedFont {
  FontSpec spec;
  HFONT font;
};

bool SameSpec(const FontSpec& a, const FontSpec& b) {
  return std::wcscmp(a.face, b.face) == 0 && a.height == b.height && a.bold == b.bold;
}

}  // namespace

HFONT FontFor(const FontSpec& spec) {
  static std::vector<CachedFont> cache;
  for (const CachedFont& cached : cache) {
    if (SameSpec(cached.spec, spec)) return cached.font;
  }
  LOGFONTW lf{};
  lf.lfHeight = -spec.height;  // negative: character height
  lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  wcsncpy(lf.lfFaceName, spec.face, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&lf);
  cache.push_back({spec, font});
  return font;
}

}  // namespace efx::ui
