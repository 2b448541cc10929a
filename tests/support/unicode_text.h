#pragma once
// Set files as Notepad saves them, and Shift-JIS names that are well-formed
// UTF-8 as well, which a set file must never be taken for.
#include <windows.h>

#include <cstddef>
#include <string>

#include "support/hard_names.h"

namespace efx::test {

enum class TextEncoding { Utf8Mark, Utf8, Utf16LeMark, Utf16BeMark };

struct NotepadSave {
  const char* label;  // ASCII, for test names
  TextEncoding encoding;
};

inline void PrintTo(const NotepadSave& save, std::ostream* os) {
  *os << save.label;
}

// UTF-8 is Notepad's default since Windows 10 1903, with no mark; the others
// are its choices in "Save as".
inline constexpr NotepadSave kNotepadSaves[] = {
    {"Utf8", TextEncoding::Utf8},
    {"Utf8WithMark", TextEncoding::Utf8Mark},
    {"Utf16Le", TextEncoding::Utf16LeMark},
    {"Utf16Be", TextEncoding::Utf16BeMark},
};

inline std::string NotepadSaveLabel(const ::testing::TestParamInfo<NotepadSave>& info) {
  return info.param.label;
}

inline std::string Utf8Bytes(const std::wstring& text) {
  const int units = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), units, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

inline std::string Utf16Bytes(const std::wstring& text, bool little) {
  std::string bytes;
  for (wchar_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>((unit >> 8) & 0xFF);
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

inline std::string SavedAs(TextEncoding encoding, const std::wstring& text) {
  switch (encoding) {
    case TextEncoding::Utf8Mark:
      return "\xEF\xBB\xBF" + Utf8Bytes(text);
    case TextEncoding::Utf8:
      return Utf8Bytes(text);
    case TextEncoding::Utf16LeMark:
      return "\xFF\xFE" + Utf16Bytes(text, true);
    case TextEncoding::Utf16BeMark:
      return "\xFE\xFF" + Utf16Bytes(text, false);
  }
  return {};
}

// Shift-JIS names whose bytes are well-formed UTF-8: half-width katakana
// from ﾂ to ﾟ begin a two-byte sequence, and a second-level kanji can begin
// a three-byte one.
inline constexpr HardName kUtf8LookalikeNames[] = {
    {"Teku", "\xc3\xb8"},                              // ﾃｸ: "ø"
    {"Hoshi", "\xce\xbc"},                             // ﾎｼ: "μ"
    {"Tesuto", "\xc3\xbd\xc4\xb1"},                    // ﾃｽﾄｱ: "ýı"
    {"RooruIchiran", "\xdb\xb0\xd9\x88\xea\x97\x97"},  // ﾛｰﾙ一覧
    {"SecondLevelKanji", "\xe0\xa0\x89\x40"},          // 燿院: U+0809 "@"
    // Children's names: a rare kanji, then a character whose second byte is
    // an ASCII letter.
    {"Riko", "\xe4\xbb\x8e\x71"},               // 莉子: "从q"
    {"Rinko", "\xea\xa3\x8e\x71"},              // 凜子
    {"YoukoHaruka", "\xea\xa1\x8e\x71"},        // 遙子
    {"YoukoTama", "\xea\xa2\x8e\x71"},          // 瑤子
    {"Rinto", "\xea\xa3\x93\x6c"},              // 凜斗
    {"Rino", "\xe4\xbb\x94\x54"},               // 莉乃: "仔T"
    {"Haruto", "\xea\xa1\x90\x6c"},             // 遙人
    {"Rinnosuke", "\xea\xa3\x94\x56\x89\xee"},  // 凜之介
};

}  // namespace efx::test
