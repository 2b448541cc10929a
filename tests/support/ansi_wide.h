#pragma once
// Tests spell paths and texts in ANSI bytes and meet the Unicode boxes and
// dialogs: both directions through the ANSI code page.
#include <windows.h>

#include <string>

#include "system/ansi_text.h"

namespace efx::test {

inline std::wstring Wide(const std::string& ansi) {
  return AnsiToWide(ansi);
}

inline std::string Ansi(const std::wstring& wide) {
  int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), size,
                      nullptr, nullptr);
  return ansi;
}

}  // namespace efx::test
