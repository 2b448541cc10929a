#include "system/ansi_path.h"

#include <windows.h>

namespace efx {
namespace {

// A lead byte with a byte after it begins a double-byte character; a lone
// lead byte at the end (a field cut at 255 bytes) stands alone.
std::size_t CharLength(std::string_view text, std::size_t at) {
  return IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// Offset of the last single-byte character that is one of chars, or npos.
std::size_t LastOf(std::string_view text, std::string_view chars) {
  std::size_t found = std::string_view::npos;
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    length = CharLength(text, at);
    if (length == 1 && chars.find(text[at]) != std::string_view::npos) found = at;
  }
  return found;
}

}  // namespace

std::size_t LastSeparator(std::string_view path) {
  return LastOf(path, "\\/:");
}

std::string_view FolderPart(std::string_view path) {
  std::size_t cut = LastSeparator(path);
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

std::string_view ExtensionOf(std::string_view path) {
  std::string_view name = path.substr(FolderPart(path).size());
  std::size_t dot = LastOf(name, ".");
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool EndsInBackslash(std::string_view path) {
  return !path.empty() && LastOf(path, "\\") == path.size() - 1;
}

std::string WithTrailingBackslash(std::string_view folder) {
  std::string path(folder);
  if (!EndsInBackslash(path)) path += '\\';
  return path;
}

std::string PathInFolder(std::string_view folder, std::string_view name) {
  return WithTrailingBackslash(folder).append(name);
}

bool IsRelativePath(std::string_view path) {
  if (path.empty()) return true;
  bool fromRoot = path[0] == '\\' || path[0] == '/';
  bool hasDrive = path.size() >= 2 && CharLength(path, 0) == 1 && path[1] == ':';
  return !fromRoot && !hasDrive;
}

}  // namespace efx
