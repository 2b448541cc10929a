// Set file room: where a field's own text lives, and the table as a set file in any encoding.
#pragma once
// The lines of a set file saved as UTF-8 or UTF-16 (Notepad) turned into the
// code-page-932 fields the rest of the program works with, and back.
#include <optional>
#include <string>
#include <string_view>

#include "model/effect_set.h"
#include "setfile/set_file_encoding.h"

namespace efx {

// How the set file the table was loaded from was written: a save writes it
// so again.
struct SetFileText {
  SetFileEncoding encoding = SetFileEncoding::Ansi;
  bool mark = false;
};
extern SetFileText LoadedSetFileText;

// Each line into its field in code page 932, "?" standing in for what it
// cannot spell, so that the bytes name no file as they stand. Such a line
// (and one too long for a field) goes into its field whole beside them.
// Nothing is looked up on the disk: a field is spelled for Windows where it is
// used (see LocateFieldFile).
void StoreUnicodeLines(const WideLines& lines, SetTableArray& table);

// The text a field says where its bytes do not hold it; nothing for any other.
std::optional<std::wstring> UnicodeFieldText(const FieldText& field);

// The text a field says, whole.
std::wstring FieldSays(const FieldText& field);

// What the teacher typed or dropped into a field of set CurrentSet, every
// character kept: as code page 932 spells it, cut to 255 bytes; where it
// cannot spell it, "?" standing in and the text itself beside.
void StoreFieldSaid(Field field, const std::wstring& text);

// The encoding a set file read in `read` is saved in, on the disk or in a
// pack: the same, unless code page 932 cannot spell a field of the table:
// then UTF-8 with its mark.
SetFileText SavedText(const SetTableArray& table, SetFileText read);

// The table as a set file in the given encoding, every field as it says
// (in code page 932: its bytes). Every save of a set file writes it so.
std::string EncodeTable(const SetTableArray& table, SetFileText text);

// Whether a field of the table says what code page 932 cannot spell.
bool SaysWhatCodePage932CannotSpell(const SetTableArray& table);

}  // namespace efx
