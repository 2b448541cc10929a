// Packs room: the folders' records, holds and removals, never through a link.
#include "pack/pack_folders.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "system/ansi_path.h"
#include "system/file_handle.h"
#include "system/wide_path.h"

namespace efx {

// What a folder holds of which pack, and when that pack was last opened.
struct PackFolder::Record {
  std::string pack;
  PackIdentity identity;
  UnpackedFiles files;
  std::uint64_t written = 0;
};

namespace {

using Record = PackFolder::Record;

constexpr wchar_t kPacksFolder[] = L"efxtune\\packs";
// Beside the folder of the pack's files, so that no entry can take its name.
constexpr char kRecordName[] = "pack.txt";
constexpr char kFilesName[] = "f";
constexpr char kRecordMark[] = "efxtune pack 1";
constexpr DWORD kMostRecordBytes = 1 << 20;
// FILETIME counts 100 ns.
constexpr std::uint64_t kUnusedFor = 30ull * 24 * 60 * 60 * 10000000;

std::uint64_t Ticks(FILETIME time) {
  return std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}

// %LOCALAPPDATA%\efxtune\packs\, as Windows keeps a theme pack's files per
// user; the temporary folder where there is none. Empty when it cannot be
// made.
std::string PacksFolder() {
  wchar_t base[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) length = GetTempPathW(MAX_PATH, base);
  if (length == 0 || length >= MAX_PATH) return {};
  std::wstring folder(base, length);
  if (folder.back() != L'\\') folder += L'\\';
  const std::optional<std::string> ansi = SpelledAnsiPath(folder + kPacksFolder + L"\\");
  return ansi && MakeFolderPath(*ansi) ? *ansi : std::string();
}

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
    if (name != "." && name != ".." && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      folders.push_back(base + name + "\\");
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return folders;
}

// Numbers in decimal, each followed by its separator; iostreams would pull
// the locale machinery into the exe.
void AppendNumber(std::string& out, std::uint64_t number, char after) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
  out += after;
}

std::string RecordText(const Record& record) {
  const PackIdentity& id = record.identity;
  std::string out = std::string(kRecordMark) + '\n' + record.pack + '\n';
  AppendNumber(out, id.volume, ' ');
  AppendNumber(out, id.indexHigh, ' ');
  AppendNumber(out, id.indexLow, ' ');
  AppendNumber(out, id.size, ' ');
  AppendNumber(out, id.written, ' ');
  AppendNumber(out, id.directoryHash, '\n');
  for (const UnpackedFile& file : record.files) {
    AppendNumber(out, file.crc, ' ');
    AppendNumber(out, file.size, ' ');
    AppendNumber(out, file.written, ' ');
    out += file.path + '\n';
  }
  return out;
}

// The lines of text, each without its "\n"; a last line without one too.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// Reads one decimal number and the single separator after it; false when
// either is missing or the number does not fit.
template <typename Number>
bool TakeNumber(std::string_view& text, Number& number, char after) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  const size_t used = static_cast<size_t>(end - text.data());
  if (error != std::errc() || used == text.size() || text[used] != after) return false;
  text.remove_prefix(used + 1);
  return true;
}

bool TakeLastNumber(std::string_view text, std::uint64_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

std::optional<UnpackedFile> ParseFileLine(std::string_view line) {
  UnpackedFile file;
  if (!TakeNumber(line, file.crc, ' ') || !TakeNumber(line, file.size, ' ') ||
      !TakeNumber(line, file.written, ' ')) {
    return std::nullopt;
  }
  file.path = std::string(line);
  return file;
}

std::optional<Record> ParseRecord(const std::string& text) {
  const std::vector<std::string_view> lines = LinesOf(text);
  if (lines.size() < 3 || lines[0] != kRecordMark) return std::nullopt;
  Record record;
  record.pack = std::string(lines[1]);
  PackIdentity& id = record.identity;
  std::string_view ids = lines[2];
  if (!TakeNumber(ids, id.volume, ' ') || !TakeNumber(ids, id.indexHigh, ' ') ||
      !TakeNumber(ids, id.indexLow, ' ') || !TakeNumber(ids, id.size, ' ') ||
      !TakeNumber(ids, id.written, ' ') || !TakeLastNumber(ids, id.directoryHash)) {
    return std::nullopt;
  }
  for (size_t i = 3; i < lines.size(); ++i) {
    std::optional<UnpackedFile> file = ParseFileLine(lines[i]);
    if (!file) return std::nullopt;
    record.files.push_back(*file);
  }
  return record;
}

std::optional<Record> ReadRecord(const std::string& root) {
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

void WriteRecord(const std::string& root, const Record& record) {
  FileHandle file(CreateFileA((root + kRecordName).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return;
  const std::string text = RecordText(record);
  DWORD written = 0;
  WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

bool IsSameFile(const PackIdentity& a, const PackIdentity& b) {
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

}  // namespace

std::optional<PackIdentity> PackIdentityOf(HANDLE pack) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(pack, &info)) return std::nullopt;
  const std::optional<std::uint64_t> hash = PackDirectoryHash(pack);
  if (!hash) return std::nullopt;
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
  if (identity_) WriteRecord(root_, Record{pack_, *identity_, unpacked_, 0});
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  for (const std::string& root : FoldersIn(base_)) {
    if (root == root_) continue;
    const std::optional<Record> record = ReadRecord(root);
    const bool unused =
        record && Ticks(now) > record->written && Ticks(now) - record->written > kUnusedFor;
    if (!record || unused || IsEarlierVersion(*record)) RemoveUnheldFolder(root);
  }
}

// The same file changed, or another file saved in its place.
bool PackFolder::IsEarlierVersion(const Record& record) const {
  return identity_ && record.identity != *identity_ &&
         (IsSameFile(record.identity, *identity_) ||
          lstrcmpiA(record.pack.c_str(), pack_.c_str()) == 0);
}

void PackFolder::Discard() {
  hold_ = FolderHold();
  if (!root_.empty()) RemoveUnheldFolder(root_);
  root_.clear();
  files_.clear();
}

}  // namespace efx
