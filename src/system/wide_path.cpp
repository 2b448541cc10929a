#include "system/wide_path.h"

#include <windows.h>

#include <optional>

namespace efx {
namespace {

constexpr DWORD kPathCapacity = 1024;

std::wstring ShortPath(const std::wstring& path) {
  std::wstring shortPath(kPathCapacity, L'\0');
  DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), kPathCapacity);
  if (length == 0 || length >= kPathCapacity) return path;
  shortPath.resize(length);
  return shortPath;
}

}  // namespace

// By length: a NUL inside the text stays one, as in a text read as bytes.
std::optional<std::string> AnsiSpelling(const std::wstring& text) {
  if (text.empty()) return std::string();
  BOOL lossy = FALSE;
  const int units = static_cast<int>(text.size());
  int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), units, nullptr, 0,
                                 nullptr, &lossy);
  if (size == 0 || lossy) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), units, ansi.data(), size, nullptr,
                      nullptr);
  return ansi;
}

std::string AnsiWithStandIns(const std::wstring& text) {
  const int units = static_cast<int>(text.size());
  int size = units == 0 ? 0
                        : WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), units,
                                              nullptr, 0, "?", nullptr);
  std::string ansi(static_cast<std::size_t>(size), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), units, ansi.data(), size, "?",
                        nullptr);
  }
  return ansi;
}

std::optional<std::string> SpelledAnsiPath(const std::wstring& path) {
  if (auto ansi = AnsiSpelling(path)) return ansi;
  return AnsiSpelling(ShortPath(path));
}

// Failing both forms, '?' stands in for what cannot be spelled, which no file
// name holds, so that using it fails instead of reaching another file.
std::string AnsiPath(const std::wstring& path) {
  if (auto ansi = SpelledAnsiPath(path)) return *ansi;
  return AnsiWithStandIns(path);
}

}  // namespace efx
