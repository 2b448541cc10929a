// Set file room: lines into fields with their own text, and every field's text back into lines.
#include "setfile/unicode_set_file.h"

#include "setfile/set_file_codec.h"
#include "system/ansi_text.h"
#include "system/wide_path.h"

namespace efx {

// Carries text between decoded lines and the table's fields. A field holds code-page-932 bytes
// and, where those cannot carry its text, the whole text beside them, in Said. A load fills the
// fields through StoreUnicodeLines; for a save SavedText chooses the encoding and EncodeTable
// writes each field as FieldSays gives it. An empty Said means that the bytes are the text.
SetFileText LoadedSetFileText;

namespace {

std::u16string Units(const std::wstring& text) {
  return {text.begin(), text.end()};
}

}  // namespace

std::wstring FieldSays(const FieldText& field) {
  // Said comes first, as the bytes beside it may hold "?" for what was lost.
  if (auto text = UnicodeFieldText(field)) return *text;
  return AnsiToWide(std::string(field.View()));
}

void StoreFieldSaid(Field field, const std::wstring& text) {
  if (const auto spelled = AnsiSpelling(text)) return StoreFieldText(field, *spelled);
  SetAt(CurrentSet)[field].AssignSaid(AnsiWithStandIns(text), Units(text));
}

void StoreUnicodeLines(const WideLines& lines, SetTableArray& table) {
  for (int line = 0; line < kSetFileLines; ++line) {
    const std::u16string& units = lines[static_cast<std::size_t>(line)];
    const std::wstring text(units.begin(), units.end());
    FieldText& field = table[static_cast<std::size_t>(line / kFieldCount)]
                           .fields[static_cast<std::size_t>(line % kFieldCount)];
    const auto spelled = AnsiSpelling(text);
    // A line of 300 plain letters can be spelled but does not fit, so it too is kept whole in
    // Said.
    if (spelled && spelled->size() <= FieldText::kMaxBytes) {
      field.Assign(*spelled);
    } else {
      field.AssignSaid(AnsiWithStandIns(text), units);
    }
  }
}

std::optional<std::wstring> UnicodeFieldText(const FieldText& field) {
  if (field.Said().empty()) return std::nullopt;
  return std::wstring(field.Said().begin(), field.Said().end());
}

SetFileText SavedText(const SetTableArray& table, SetFileText read) {
  if (read.encoding == SetFileEncoding::Ansi && SaysWhatCodePage932CannotSpell(table)) {
    return {SetFileEncoding::Utf8, true};
  }
  return read;
}

std::string EncodeTable(const SetTableArray& table, SetFileText text) {
  // Writes the bytes alone and ignores Said, so the encoding should come from SavedText.
  if (text.encoding == SetFileEncoding::Ansi) return EncodeSetFile(table);
  WideLines lines;
  for (int line = 0; line < kSetFileLines; ++line) {
    const FieldText& field = table[static_cast<std::size_t>(line / kFieldCount)]
                                 .fields[static_cast<std::size_t>(line % kFieldCount)];
    lines[static_cast<std::size_t>(line)] = Units(FieldSays(field));
  }
  return EncodeUnicodeSetFile(lines, text.encoding, text.mark);
}

bool SaysWhatCodePage932CannotSpell(const SetTableArray& table) {
  for (const EffectSet& set : table) {
    for (const FieldText& field : set.fields) {
      if (!field.Said().empty()) return true;
    }
  }
  return false;
}

}  // namespace efx
