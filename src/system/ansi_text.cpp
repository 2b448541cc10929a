/*
 * Converts ANSI bytes to wide text in the system's ANSI code page.
 */
#include "system/ansi_text.h"

#include <windows.h>

namespace efx {

std::wstring AnsiToWide(std::string_view ansi) {
  // Measures first; empty text gives 0 and so an empty string.
  int length =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
  return wide;
}

}  // namespace efx
