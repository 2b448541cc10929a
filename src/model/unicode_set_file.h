#pragma once
// The lines of a set file saved as UTF-8 or UTF-16 (Notepad) turned into the
// code-page-932 fields the rest of the program works with, and back.
#include <optional>
#include <string>
#include <string_view>

#include "model/effect_set.h"
#include "model/set_file_encoding.h"

namespace efx {

// How the set file the table was loaded from was written: a save writes it
// so again.
struct SetFileText {
  SetFileEncoding encoding = SetFileEncoding::Ansi;
  bool mark = false;
};
extern SetFileText LoadedSetFileText;

// Each line into its field in code page 932, "?" standing in for what it
// cannot spell, so that the field names no file as it stands. Such a line's
// own text is kept (and a line too long for a field): the field says it for as long as it holds
// that stand-in. Nothing is looked up on the disk: a field is spelled for Windows where it is used
// (see LocateFieldFile).
void StoreUnicodeLines(const WideLines& lines, SetTableArray& table);

// The text a field holding a stand-in says; nothing for any other field.
std::optional<std::wstring> UnicodeFieldText(std::string_view field);

// The table as a set file in LoadedSetFileText's encoding (not Ansi).
std::string EncodeLoadedSetFile(const SetTableArray& table);

// The table as a set file in a Unicode encoding, every field as it says.
std::string EncodeUnicodeTable(const SetTableArray& table, SetFileText text);

// Whether a field of the table says what code page 932 cannot spell.
bool SaysWhatCodePage932CannotSpell(const SetTableArray& table);

}  // namespace efx
