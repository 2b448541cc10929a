#include "model/unicode_set_file.h"

#include <map>
#include <mutex>

#include "system/ansi_text.h"
#include "system/wide_path.h"

namespace efx {

SetFileText LoadedSetFileText;

namespace {

// Stand-in (or a line cut to a field's length) to text, for every set file loaded: a field copied
// from another (the template's) says the same. Rows are applied side by side.
std::mutex textsLock;
std::map<std::string, std::wstring>& StandInTexts() {
  static std::map<std::string, std::wstring> texts;
  return texts;
}

// wchar_t is 16 bits on Windows, so surrogate pairs pass through unit by unit.
std::u16string Units(const std::wstring& text) {
  return {text.begin(), text.end()};
}

std::wstring SaidText(std::string_view field) {
  if (auto text = UnicodeFieldText(field)) return *text;
  return AnsiToWide(std::string(field));
}

}  // namespace

void StoreUnicodeLines(const WideLines& lines, SetTableArray& table) {
  // Held for the whole loop: calling UnicodeFieldText from inside would lock the same
  // non-recursive mutex again.
  const std::lock_guard<std::mutex> hold(textsLock);
  for (int line = 0; line < kSetFileLines; ++line) {
    const std::u16string& units = lines[static_cast<std::size_t>(line)];
    const std::wstring text(units.begin(), units.end());
    FieldText& field = table[static_cast<std::size_t>(line / kFieldCount)]
                           .fields[static_cast<std::size_t>(line % kFieldCount)];
    field.Assign(AnsiWithStandIns(text));
    const auto spelled = AnsiSpelling(text);
    if (!spelled || spelled->size() > FieldText::kMaxBytes) {
      // Keyed by what the field holds after Assign, not by the line, so a later lookup with View()
      // matches.
      StandInTexts()[std::string(field.View())] = text;
    }
  }
}

std::optional<std::wstring> UnicodeFieldText(std::string_view field) {
  const std::lock_guard<std::mutex> hold(textsLock);
  const auto found = StandInTexts().find(std::string(field));
  if (found == StandInTexts().end()) return std::nullopt;
  // Returned as a copy, since the lock ends here and another load may overwrite the entry.
  return found->second;
}

std::string EncodeLoadedSetFile(const SetTableArray& table) {
  return EncodeUnicodeTable(table, LoadedSetFileText);
}

std::string EncodeUnicodeTable(const SetTableArray& table, SetFileText text) {
  WideLines lines;
  for (int line = 0; line < kSetFileLines; ++line) {
    const FieldText& field = table[static_cast<std::size_t>(line / kFieldCount)]
                                 .fields[static_cast<std::size_t>(line % kFieldCount)];
    lines[static_cast<std::size_t>(line)] = Units(SaidText(field.View()));
  }
  return EncodeUnicodeSetFile(lines, text.encoding, text.mark);
}

bool SaysWhatCodePage932CannotSpell(const SetTableArray& table) {
  for (const EffectSet& set : table) {
    for (const FieldText& field : set.fields) {
      if (UnicodeFieldText(field.View())) return true;
    }
  }
  return false;
}

}  // namespace efx
