#include "system/wide_path.h"

#include <windows.h>

#include <optional>

namespace efx {
namespace {

constexpr DWORD kPathCapacity = 1024;

// Nothing when the path has a character outside the ANSI code page.
std::optional<std::string> ToAnsi(const std::wstring& path) {
  BOOL lossy = FALSE;
  int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, nullptr, 0,
                                 nullptr, &lossy);
  if (size == 0 || lossy) return std::nullopt;
  std::string ansi(size, '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, ansi.data(), size, nullptr,
                      nullptr);
  ansi.pop_back();
  return ansi;
}

std::wstring ShortPath(const std::wstring& path) {
  std::wstring shortPath(kPathCapacity, L'\0');
  DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), kPathCapacity);
  if (length == 0 || length >= kPathCapacity) return path;
  shortPath.resize(length);
  return shortPath;
}

}  // namespace

std::optional<std::string> SpelledAnsiPath(const std::wstring& path) {
  if (auto ansi = ToAnsi(path)) return ansi;
  return ToAnsi(ShortPath(path));
}

// Failing both forms, '?' stands in for what cannot be spelled, which no file
// name holds, so that using it fails instead of reaching another file.
std::string AnsiPath(const std::wstring& path) {
  if (auto ansi = SpelledAnsiPath(path)) return *ansi;
  std::string lossy(kPathCapacity * 2, '\0');
  int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, lossy.data(),
                                 static_cast<int>(lossy.size()), "?", nullptr);
  lossy.resize(size > 0 ? size - 1 : 0);
  return lossy;
}

}  // namespace efx
