#pragma once
// Fonts by face, Shift-JIS character set and character height in pixels.
#include <windows.h>

namespace efx::ui {

struct FontSpec {
  const wchar_t* face = nullptr;  // nullptr: the window's default font
  int height = 0;                 // character height, not cell height
  bool bold = false;
};

// Created once per distinct settings and kept for the whole run.
HFONT FontFor(const FontSpec& settings);

}  // namespace efx::ui
