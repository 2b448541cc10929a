#include "archive/zip_name.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace efx {
namespace {

bool IsCp932Lead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsCp932Trail(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
bool IsCp932Single(unsigned char b) {
  return b < 0x80 || (b >= 0xA1 && b <= 0xDF);
}

// The length of the character at `at`, 0 when it is not valid.
std::size_t Cp932Length(std::string_view name, std::size_t at) {
  const auto b = static_cast<unsigned char>(name[at]);
  if (IsCp932Single(b)) return 1;
  if (IsCp932Lead(b) && at + 1 < name.size() && IsCp932Trail(name[at + 1])) return 2;
  return 0;
}

// The length of the UTF-8 character at `at`, 0 when it is not valid:
// overlong forms, surrogates and values beyond U+10FFFF included, and the C1
// controls (U+0080 to U+009F) refused along with them.
std::size_t Utf8Length(std::string_view name, std::size_t at) {
  const auto b = static_cast<unsigned char>(name[at]);
  if (b < 0x80) return 1;
  std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (length == 0 || b > 0xF4 || at + length > name.size()) return 0;
  char32_t value = b & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(name[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  constexpr std::array<char32_t, 5> kLeast = {0, 0, 0xA0, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

// Asked only of a whole one-byte character: a Shift-JIS trail byte may be "\".
bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Control characters, the stream and drive separator, and what Windows
// allows in no name.
bool IsForbidden(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F || std::string_view(":<>\"|?*").find(c) != std::string_view::npos;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Windows takes a device name with any extension, and with spaces before
// it: "con .txt" opens the console. "." cannot be a second byte in either
// encoding, so the first one ends the base name.
bool IsDeviceName(std::string_view part) {
  std::string base(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  std::transform(base.begin(), base.end(), base.begin(), Upper);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
      base == "CONOUT$") {
    return true;
  }
  if (base.rfind("COM", 0) != 0 && base.rfind("LPT", 0) != 0) return false;
  const std::string_view number = std::string_view(base).substr(3);
  // Windows counts the superscript digits 1, 2 and 3 too.
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

// Windows trims a name's trailing dots and spaces: ".. " would become "..".
bool IsSafePart(std::string_view part) {
  return !part.empty() && part.back() != '.' && part.back() != ' ' && !IsDeviceName(part);
}

}  // namespace

std::optional<EntryPath> SafeEntryPath(std::string_view name, bool utf8) {
  if (name.empty() || IsSeparator(name[0])) return std::nullopt;
  EntryPath path;
  std::size_t partStart = 0;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = utf8 ? Utf8Length(name, at) : Cp932Length(name, at);
    if (length == 0) return std::nullopt;
    if (length == 1 && IsForbidden(name[at])) return std::nullopt;
    if (length == 1 && IsSeparator(name[at])) {
      path.parts.emplace_back(name.substr(partStart, at - partStart));
      partStart = at + 1;
    }
    at += length;
  }
  if (partStart == name.size()) {
    path.folder = true;
  } else {
    path.parts.emplace_back(name.substr(partStart));
  }
  if (!std::all_of(path.parts.begin(), path.parts.end(), IsSafePart)) return std::nullopt;
  return path;
}

}  // namespace efx
