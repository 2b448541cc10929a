/*
 * Finds or makes the folder that holds one pack's unpacked files, and clears away folders that
 * have had their day. PackFolder::For comes first: it fills the members that Keep and Discard
 * read, taking a folder whose record bears the pack's identity or else making a new one, under a
 * hold in both cases. Keep writes the record, so that a later For can find the folder, and then
 * looks through its neighbours for some to remove. Discard gives the folder up instead. An empty
 * root_ means that there is no folder, and Keep then does nothing.
 */
#include "model/pack_folders.h"

#include <sstream>
#include <vector>

#include "system/ansi_path.h"
#include "system/file_handle.h"
#include "system/wide_path.h"

namespace efx {

// What a folder holds of which pack, and when that pack was last opened.
struct PackFolder::Record {
  // The full path, so that IsEarlierVersion compares like with like whatever the current folder
  // was.
  std::string pack;
  PackIdentity identity;
  UnpackedFiles files;
  // Read from the record file's own time stamp by ReadRecord and not part of its text, so the 0
  // that Keep passes is never stored.
  std::uint64_t written = 0;
};

namespace {

using Record = PackFolder::Record;

constexpr wchar_t kPacksFolder[] = L"efxtune\\packs";
// Beside the folder of the pack's files, so that no entry can take its name.
constexpr char kRecordName[] = "pack.txt";
constexpr char kFilesName[] = "f";
// First line of a record. ParseRecord refuses a text with any other, so changing it makes the
// existing folders count as having no record, and Keep removes those nobody holds.
constexpr char kRecordMark[] = "efxtune pack 1";
// 1,048,576 bytes. ReadRecord makes a buffer of the file's whole size, and this bounds it.
constexpr DWORD kMostRecordBytes = 1 << 20;
// FILETIME counts 100 ns.
constexpr std::uint64_t kUnusedFor = 30ull * 24 * 60 * 60 * 10000000;

// The high half is widened before the shift, since shifting 32 bits by 32 is undefined. High 1 and
// low 5 give 4294967301.
std::uint64_t Ticks(FILETIME time) {
  return std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}

// %LOCALAPPDATA%\efxtune\packs\, as Windows keeps a theme pack's files per
// user; the temporary folder where there is none. Empty when it cannot be
// made.
std::string PacksFolder() {
  wchar_t base[MAX_PATH];
  // 0 means unset. MAX_PATH or more is the size that would be needed, with base not filled, so
  // neither length may be used.
  DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) length = GetTempPathW(MAX_PATH, base);
  if (length == 0 || length >= MAX_PATH) return {};
  std::wstring folder(base, length);
  // GetTempPathW ends its path with "\", while the variable commonly does not.
  if (folder.back() != L'\\') folder += L'\\';
  const std::optional<std::string> ansi = SpelledAnsiPath(folder + kPacksFolder + L"\\");
  return ansi && MakeFolderPath(*ansi) ? *ansi : std::string();
}

// Gives the name back as it came when Windows cannot resolve it or the result does not fit, so
// pack_ is never left empty by a failure here.
std::string FullPathOf(const std::string& name) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH ? std::string(full, length) : name;
}

// The folders in base, links left out, each with its "\".
std::vector<std::string> FoldersIn(const std::string& base) {
  std::vector<std::string> folders;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((base + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return folders;
  do {
    const std::string name = found.cFileName;
    const DWORD attributes = found.dwFileAttributes;
    // Keep hands these folders on to be removed, and a link among them could lead out of base.
    if (name != "." && name != ".." && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      folders.push_back(base + name + "\\");
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return folders;
}

// ParseRecord reads these fields in the same order, so the two must change together. The pack has
// a line to itself and a file's path ends its line because both may contain spaces: "123 4567 89
// media\a b.png".
std::string RecordText(const Record& record) {
  std::ostringstream out;
  const PackIdentity& id = record.identity;
  out << kRecordMark << '\n'
      << record.pack << '\n'
      << id.volume << ' ' << id.indexHigh << ' ' << id.indexLow << ' ' << id.size << ' '
      << id.written << ' ' << id.directoryHash << '\n';
  for (const UnpackedFile& file : record.files) {
    out << file.crc << ' ' << file.size << ' ' << file.written << ' ' << file.path << '\n';
  }
  return out.str();
}

// One malformed line refuses the whole record, and the folder then counts as having none. A record
// with no file lines is valid.
std::optional<Record> ParseRecord(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  Record record;
  if (!std::getline(in, line) || line != kRecordMark || !std::getline(in, record.pack) ||
      !std::getline(in, line)) {
    return std::nullopt;
  }
  PackIdentity& id = record.identity;
  std::istringstream ids(line);
  if (!(ids >> id.volume >> id.indexHigh >> id.indexLow >> id.size >> id.written >>
        id.directoryHash)) {
    return std::nullopt;
  }
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    UnpackedFile file;
    // get() takes just the one space after the third number, so a path keeps spaces of its own at
    // the start. An empty path makes getline fail.
    if (!(fields >> file.crc >> file.size >> file.written) || fields.get() != ' ' ||
        !std::getline(fields, file.path)) {
      return std::nullopt;
    }
    record.files.push_back(file);
  }
  return record;
}

std::optional<Record> ReadRecord(const std::string& root) {
  // Opening fails while WriteRecord has the file open, which shares nothing, so a half-written
  // record is not read. The flag opens a link itself rather than what it points to.
  FileHandle file(CreateFileA((root + kRecordName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.IsOpen() || !GetFileInformationByHandle(file.Get(), &info) || info.nFileSizeHigh != 0 ||
      info.nFileSizeLow > kMostRecordBytes) {
    return std::nullopt;
  }
  std::string text(info.nFileSizeLow, '\0');
  DWORD read = 0;
  if (!ReadFile(file.Get(), text.data(), info.nFileSizeLow, &read, nullptr) ||
      read != info.nFileSizeLow) {
    return std::nullopt;
  }
  std::optional<Record> record = ParseRecord(text);
  if (record) record->written = Ticks(info.ftLastWriteTime);
  return record;
}

// Writing the same content again still matters: it renews the file's time, by which Keep tells how
// long a folder has gone unused.
void WriteRecord(const std::string& root, const Record& record) {
  FileHandle file(CreateFileA((root + kRecordName).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return;
  const std::string text = RecordText(record);
  DWORD written = 0;
  WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Looks at the file's place on its volume alone. Size, time and hash are left out, so a pack
// edited in place still matches its older record.
bool IsSameFile(const PackIdentity& a, const PackIdentity& b) {
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

}  // namespace

// Nothing when the file's details or its hash cannot be had. For then searches no folders, and
// Keep writes no record.
std::optional<PackIdentity> PackIdentityOf(HANDLE pack) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(pack, &info)) return std::nullopt;
  const std::optional<std::uint64_t> hash = PackDirectoryHash(pack);
  if (!hash) return std::nullopt;
  // The values follow the order in which PackIdentity declares its members.
  return PackIdentity{
      info.dwVolumeSerialNumber,   info.nFileIndexHigh,
      info.nFileIndexLow,          std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow,
      Ticks(info.ftLastWriteTime), *hash};
}

// A folder is taken only once it is held: a cleaning holds what it removes,
// so a folder found whole and then held stays whole.
PackFolder PackFolder::For(const std::optional<PackIdentity>& identity, const std::string& pack) {
  PackFolder folder;
  folder.identity_ = identity;
  folder.pack_ = FullPathOf(pack);
  folder.base_ = PacksFolder();
  if (folder.base_.empty()) return folder;
  for (const std::string& root : identity ? FoldersIn(folder.base_) : std::vector<std::string>()) {
    const std::optional<Record> seen = ReadRecord(root);
    if (!seen || seen->identity != *identity) continue;
    FolderHold hold(root);
    // Read again under the hold, since the folder may have been removed or changed after the first
    // reading. When it no longer fits, the hold ends with this turn of the loop.
    const std::optional<Record> held = hold.IsHeld() ? ReadRecord(root) : std::nullopt;
    if (!held || held->identity != *identity) continue;
    folder.root_ = root;
    folder.files_ = root + kFilesName + "\\";
    folder.unpacked_ = held->files;
    folder.hold_ = std::move(hold);
    return folder;
  }
  folder.root_ = MakeUnguessableFolder(folder.base_, "", folder.hold_);
  if (folder.root_.empty()) return folder;
  // Discard empties root_, so the caller gets the same result as when no folder could be made at
  // all.
  if (!CreateDirectoryA((folder.root_ + kFilesName).c_str(), nullptr)) {
    folder.Discard();
    return folder;
  }
  folder.files_ = folder.root_ + kFilesName + "\\";
  return folder;
}

// A folder with no record is one whose unpack never ended, or one being
// made now: that one is held.
void PackFolder::Keep() {
  if (root_.empty()) return;
  // Without an identity the folder gets no record, and a later Keep may remove it once it is no
  // longer held.
  if (identity_) WriteRecord(root_, Record{pack_, *identity_, unpacked_, 0});
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  for (const std::string& root : FoldersIn(base_)) {
    if (root == root_) continue;
    const std::optional<Record> record = ReadRecord(root);
    // The first comparison guards the unsigned subtraction: a record dated after now would wrap
    // round to a huge age and count as unused.
    const bool unused =
        record && Ticks(now) > record->written && Ticks(now) - record->written > kUnusedFor;
    // The test for no record comes first because the last one dereferences it.
    if (!record || unused || IsEarlierVersion(*record)) RemoveUnheldFolder(root);
  }
}

// The same file changed, or another file saved in its place.
bool PackFolder::IsEarlierVersion(const Record& record) const {
  // A folder with this very identity is no earlier version. It stays until it has gone unused too
  // long.
  return identity_ && record.identity != *identity_ &&
         (IsSameFile(record.identity, *identity_) ||
          lstrcmpiA(record.pack.c_str(), pack_.c_str()) == 0);
}

// The hold goes first, or the folder would still count as held and be left in place.
void PackFolder::Discard() {
  hold_ = FolderHold();
  if (!root_.empty()) RemoveUnheldFolder(root_);
  root_.clear();
  files_.clear();
}

}  // namespace efx
