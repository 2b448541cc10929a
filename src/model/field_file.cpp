/*
 * Turns what a field says into a path to open and tells where the file was found. Each lookup
 * gathers the folders and the pack's table into a Places, decides whether the pack's rule holds,
 * and hands both to Locate. Locate then goes one of three ways: inside the pack, by the field's
 * own Unicode text, or by its bytes, first as stored and then beside the set file. FieldPlaces
 * runs the same lookup on copies, so that it does not depend on the globals staying unchanged.
 */
#include "model/field_file.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "archive/zip_name.h"
#include "model/drill_file_names.h"
#include "model/start_dir.h"
#include "system/ansi_path.h"
#include "system/ansi_text.h"
#include "system/file_identity.h"
#include "system/wide_path.h"

namespace efx {

std::string SetFileFolder;
std::string PackTopFolder;
std::unique_ptr<SetTableArray> PackFields;

namespace {

// Where fields are looked for: the process-wide values, or a copy of them.
struct Places {
  // Views and a bare pointer: a Places owns nothing and must not outlive the strings and table it
  // was made from, nor see them change.
  std::string_view startDir, setFileFolder, packTopFolder;
  const SetTableArray* packFields;
};

Places PlacesNow() {
  return {StartDir, SetFileFolder, PackTopFolder, PackFields.get()};
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A folder that bears the name does not count, nor does a path whose attributes cannot be had.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string StoredPath(const Places& at, std::string_view field) {
  return IsRelativePath(field) ? PathInFolder(at.startDir, field) : std::string(field);
}

// A relative field as it stands, an absolute one by its file name alone.
std::string_view NameBesideSetFile(std::string_view field) {
  if (IsRelativePath(field)) return field;
  const std::size_t cut = LastSeparator(field);
  // "D:\pics\a.bmp" gives "a.bmp"; a field that ends in its separator gives an empty name, which
  // Locate tests for before it looks beside the set file.
  return field.substr(cut == std::string_view::npos ? 0 : cut + 1);
}

bool IsAppliedFile(const Places& at, const std::string& path) {
  return std::any_of(kDrillFileNames.begin(), kDrillFileNames.end(), [&](const char* name) {
    return IsSameFile(path, PathInFolder(at.startDir, name));
  });
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The path in code page 932 when it names a file: its short form where the
// code page cannot spell it.
std::optional<std::string> SpelledFile(const std::wstring& path) {
  // Existence comes first, as only a file on disk has a short form to fall back on.
  return IsFile(path) ? SpelledAnsiPath(path) : std::nullopt;
}

std::wstring WideNameBesideSetFile(std::string_view field, const std::wstring& text) {
  if (IsRelativePath(field)) return text;
  // Whether the field is relative is judged by its bytes, but the cut is made in the text. In
  // UTF-16 a "\" is never half of another character, so a plain search will do.
  const std::size_t cut = text.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? text : text.substr(cut + 1);
}

// A field that says what code page 932 cannot spell (read from a Unicode set
// file) is spelled for Windows here, where it is used, by the same rules.
FieldFile LocateUnicodeField(const Places& at, std::string_view field, const std::wstring& text) {
  const bool relative = IsRelativePath(field);
  // The folder and the text are joined as they are, so startDir has to end with its separator.
  if (auto stored = SpelledFile(relative ? AnsiToWide(at.startDir) + text : text)) {
    return {std::move(*stored), FieldPlace::Stored};
  }
  const std::wstring name = WideNameBesideSetFile(field, text);
  if (!at.setFileFolder.empty() && !name.empty()) {
    auto beside = SpelledFile(AnsiToWide(at.setFileFolder) + name);
    if (beside && !IsAppliedFile(at, *beside)) {
      return {std::move(*beside), FieldPlace::BesideSetFile};
    }
  }
  // No file was found to take a short form from, so the path is built from the bytes, though they
  // do not hold the whole text.
  return {StoredPath(at, field), FieldPlace::Missing};
}

// What a field says where its bytes do not hold it.
std::optional<std::wstring> OwnText(const FieldText& field) {
  if (field.Said().empty()) return std::nullopt;
  // char16_t and Windows' wchar_t are both 16 bits wide, so copying unit by unit keeps surrogate
  // pairs whole.
  return std::wstring(field.Said().begin(), field.Said().end());
}

// The names between "\" and "/", walked by character.
std::vector<std::string_view> NamesIn(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  for (std::size_t at = 0; at < path.size();) {
    // The second byte of a double-byte character may have the value of "\" (0x5C in code page
    // 932), so both bytes are stepped over together. A lead byte that ends the path has no second
    // one and counts as a single byte.
    const bool lead = IsDBCSLeadByte(static_cast<BYTE>(path[at])) && at + 1 < path.size();
    if (!lead && (path[at] == '\\' || path[at] == '/')) {
      names.push_back(path.substr(start, at - start));
      start = at + 1;
    }
    at += lead ? 2 : 1;
  }
  names.push_back(path.substr(start));
  return names;
}

bool IsBareName(std::string_view field) {
  return LastSeparator(field) == std::string_view::npos;
}

// What a pack's field says is never a path to open: a server named there
// would be asked for it with the teacher's credentials.
FieldFile LocateInPack(const Places& at, const FieldText& said) {
  const std::string_view field = said.View();
  const bool relative = IsRelativePath(field);
  const std::string_view folder = at.setFileFolder;
  // The set file's folder as seen from the pack's top: with top "T\" and folder "T\sets\" this is
  // "sets\". A folder that does not begin with the top counts as the top itself.
  const std::string_view inTop = folder.rfind(at.packTopFolder, 0) == 0
                                     ? folder.substr(at.packTopFolder.size())
                                     : std::string_view();
  if (auto text = OwnText(said)) {
    // Spelled through the pack's own folder, then as one of the drill's own.
    const std::optional<std::wstring> inPack =
        WidePathInPack(AnsiToWide(std::string(inTop)), WideNameInPack(field, *text));
    if (inPack) {
      if (auto found = SpelledFile(AnsiToWide(at.packTopFolder) + *inPack)) {
        return {std::move(*found), FieldPlace::BesideSetFile};
      }
    }
    // With folders or a drive in it the field has nowhere left to be looked for, and the empty
    // path keeps what it says from being opened.
    if (!relative || !IsBareName(field)) return {{}, FieldPlace::Missing};
    if (auto drill = SpelledFile(AnsiToWide(at.startDir) + *text)) {
      return {std::move(*drill), FieldPlace::Stored};
    }
    return {PathInFolder(at.startDir, field), FieldPlace::Missing};
  }
  // An absolute field is cut down to its file name before the pack is searched: "D:\x\a.bmp" is
  // looked for as "a.bmp" beside the set file.
  const std::optional<std::string> inPack =
      PathInPack(inTop, relative ? field : field.substr(FolderPart(field).size()));
  std::string path = inPack ? std::string(at.packTopFolder) + *inPack : std::string();
  if (inPack && IsFile(path)) return {std::move(path), FieldPlace::BesideSetFile};
  // Reached only when the pack holds no such file, so a pack's own "seikai.bmp" goes before the
  // one in StartDir.
  if (relative && IsBareName(field)) {
    std::string drill = PathInFolder(at.startDir, field);
    return {drill, IsFile(drill) ? FieldPlace::Stored : FieldPlace::Missing};
  }
  // A relative field with folders keeps its path inside the pack, or an empty one if PathInPack
  // refused it; an absolute one gives no path at all.
  if (!relative) path.clear();
  return {std::move(path), FieldPlace::Missing};
}

// Which row the field came from is not known here, so it is compared with every field of every set
// of the pack's table, set names included. One match puts it under the pack's rule.
bool IsPackField(const Places& at, const FieldText& field) {
  if (at.packTopFolder.empty() || !at.packFields) return false;
  for (const EffectSet& set : *at.packFields) {
    for (const FieldText& text : set.fields) {
      if (text == field) return true;
    }
  }
  return false;
}

FieldFile Locate(const Places& at, const FieldText& said, bool fromPack) {
  // Decided before the stored path is touched: even asking whether a file exists there would reach
  // out to a server it names.
  if (fromPack) return LocateInPack(at, said);
  const std::string_view field = said.View();
  if (auto text = OwnText(said)) return LocateUnicodeField(at, field, *text);
  std::string stored = StoredPath(at, field);
  if (IsFile(stored)) return {std::move(stored), FieldPlace::Stored};
  const std::string_view name = NameBesideSetFile(field);
  if (!at.setFileFolder.empty() && !name.empty()) {
    std::string beside = PathInFolder(at.setFileFolder, name);
    // Without the second test, a set file kept in StartDir whose field is "D:\old\maru1.bmp" would
    // be given the picture the last apply wrote.
    if (IsFile(beside) && !IsAppliedFile(at, beside)) return {beside, FieldPlace::BesideSetFile};
  }
  return {std::move(stored), FieldPlace::Missing};
}

// Compares the row with the same row of the pack's table, the Unicode text included, so a row
// changed and then set back to the very same text is the pack's again. Both tables are indexed
// unchecked: set must be 0 to 20.
bool IsPackRowOf(const Places& at, const SetTableArray& table, int set, Field field) {
  return !at.packTopFolder.empty() && at.packFields &&
         (*at.packFields)[set][field] == table[set][field];
}

}  // namespace

// Reads the globals without a lock, so it has to be called where nothing changes them meanwhile.
FieldPlaces FieldPlaces::Now() {
  FieldPlaces now;
  now.startDir_ = StartDir;
  now.setFileFolder_ = SetFileFolder;
  now.packTopFolder_ = PackTopFolder;
  // The table is copied once; copies of this FieldPlaces share that one, which stays unchanged
  // because it is const.
  if (PackFields) now.packFields_ = std::make_shared<const SetTableArray>(*PackFields);
  return now;
}

bool FieldPlaces::IsPackRow(const SetTableArray& table, int set, Field field) const {
  const Places at{startDir_, setFileFolder_, packTopFolder_, packFields_.get()};
  return IsPackRowOf(at, table, set, field);
}

// Only the places are copies; table is the caller's and must stay unchanged during the call.
FieldFile FieldPlaces::LocateRow(const SetTableArray& table, int set, Field field) const {
  const Places at{startDir_, setFileFolder_, packTopFolder_, packFields_.get()};
  return Locate(at, table[set][field], IsPackRowOf(at, table, set, field));
}

// Both parts feed one stack of names, so a field may leave the set file's folder but not the pack:
// "sets\" with "..\img\a.bmp" gives "img\a.bmp", while "..\..\a.bmp" finds the stack empty and
// gives nothing.
std::optional<std::string> PathInPack(std::string_view setFolder, std::string_view field) {
  std::vector<std::string_view> names;
  for (std::string_view part : {setFolder, field}) {
    for (std::string_view name : NamesIn(part)) {
      if (name == "..") {
        if (names.empty()) return std::nullopt;
        names.pop_back();
      } else if (!name.empty() && name != ".") {
        names.push_back(name);
      }
    }
  }
  std::string path;
  for (std::string_view name : names) path.append(path.empty() ? "" : "\\").append(name);
  if (!SafeEntryPath(path, false)) return std::nullopt;
  return path;
}

std::optional<std::wstring> WidePathInPack(std::wstring_view setFolder, std::wstring_view field) {
  std::vector<std::wstring_view> names;
  for (std::wstring_view part : {setFolder, field}) {
    std::size_t start = 0;
    // Runs one step past the last character, so that the end of the part closes its last name as a
    // separator would.
    for (std::size_t at = 0; at <= part.size(); ++at) {
      if (at < part.size() && part[at] != L'\\' && part[at] != L'/') continue;
      const std::wstring_view name = part.substr(start, at - start);
      start = at + 1;
      // Refuses a drive or a stream, even in a name that a later ".." would take away.
      if (name.find(L':') != std::wstring_view::npos) return std::nullopt;
      if (name == L"..") {
        if (names.empty()) return std::nullopt;
        names.pop_back();
      } else if (!name.empty() && name != L".") {
        names.push_back(name);
      }
    }
  }
  // Names that cancel out, as in "a\..", would leave the pack's top folder itself, which is no
  // file.
  if (names.empty()) return std::nullopt;
  std::wstring path;
  for (std::wstring_view name : names) path.append(path.empty() ? L"" : L"\\").append(name);
  return path;
}

std::wstring WideNameInPack(std::string_view field, const std::wstring& text) {
  return WideNameBesideSetFile(field, text);
}

// For a field without its row; where the row is known, LocateRowFile judges by that row alone.
FieldFile LocateFieldFile(const FieldText& field) {
  const Places now = PlacesNow();
  return Locate(now, field, IsPackField(now, field));
}

bool IsPackRow(int set, Field field) {
  return IsPackRowOf(PlacesNow(), SetTable, set, field);
}

FieldFile LocateRowFile(int set, Field field) {
  const Places now = PlacesNow();
  return Locate(now, SetAt(set)[field], IsPackRowOf(now, SetTable, set, field));
}

std::string FieldFilePath(const FieldText& field) {
  return LocateFieldFile(field).path;
}

std::string RowFilePath(int set, Field field) {
  return LocateRowFile(set, field).path;
}

std::string FolderOfSetFile(const std::string& name) {
  char full[MAX_PATH];
  char* namePart = nullptr;
  const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, &namePart);
  // A length of MAX_PATH or more means the path did not fit and full holds nothing to use;
  // namePart is null when the name ends in a separator and so names a folder.
  if (length == 0 || length >= MAX_PATH || namePart == nullptr) return {};
  // Stops where the file name starts and so keeps the separator: "C:\sets\a.dat" gives "C:\sets\",
  // ready for a name to be added.
  return std::string(full, namePart);
}

}  // namespace efx
