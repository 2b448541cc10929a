/*
 * Turns a font description into a GDI font, looking first for an equal one in a static list and
 * creating it only when none is found; the list keeps the handles, so callers must not delete
 * them.
 */
#include "ui/controls/font.h"

#include <cwchar>
#include <vector>

namespace efx::ui {
namespace {

struct CachedFont {
  // Holds the face pointer, not a copy of the characters, so that text must outlive the cache.
  FontSpec settings;
  HFONT font;
};

bool SameSpec(const FontSpec& a, const FontSpec& b) {
  return std::wcscmp(a.face, b.face) == 0 && a.height == b.height && a.bold == b.bold;
}

}  // namespace

HFONT FontFor(const FontSpec& settings) {
  static std::vector<CachedFont> cache;
  for (const CachedFont& cached : cache) {
    if (SameSpec(cached.settings, settings)) return cached.font;
  }
  LOGFONTW lf{};
  lf.lfHeight = -settings.height;  // negative: character height
  lf.lfWeight = settings.bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  // At most 31 characters are copied; the zeroed last element ends the name.
  wcsncpy(lf.lfFaceName, settings.face, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&lf);
  cache.push_back({settings, font});
  return font;
}

}  // namespace efx::ui
