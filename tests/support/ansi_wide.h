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

// A file whose name code page 932 cannot spell, made by its own name.
inline bool WriteBytesW(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL wrote =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return wrote && written == bytes.size();
}

}  // namespace efx::test
