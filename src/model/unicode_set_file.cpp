#include "model/unicode_set_file.h"

#include <string>

#include "model/start_dir.h"
#include "system/ansi_path.h"
#include "system/ansi_text.h"
#include "system/wide_path.h"

namespace efx {
namespace {

// A NUL would cut the name short: the short form of what comes before it is
// another file's.
std::string AnsiFilePath(const std::wstring& path) {
  if (auto ansi = AnsiSpelling(path)) return *ansi;
  const std::string standIns = AnsiWithStandIns(path);
  if (path.find(L'\0') != std::wstring::npos) return standIns;
  const std::wstring where = IsRelativePath(standIns) ? AnsiToWide(StartDir) + path : path;
  return SpelledAnsiPath(where).value_or(standIns);
}

}  // namespace

void StoreUnicodeLines(const WideLines& lines, SetTableArray& table) {
  for (int line = 0; line < kSetFileLines; ++line) {
    const std::u16string& units = lines[static_cast<std::size_t>(line)];
    const std::wstring text(units.begin(), units.end());
    const auto field = static_cast<Field>(line % kFieldCount);
    table[static_cast<std::size_t>(line / kFieldCount)][field].Assign(
        field == Field::SetName ? AnsiWithStandIns(text) : AnsiFilePath(text));
  }
}

}  // namespace efx
