/*
 * Reads a zip pack: finds its single set file, parses it into a table and writes to disk the files
 * that the table's media fields name. Unpacker::Open does the part that Run and Held share,
 * indexing the entries by a key without case and reading the set file. Run then gathers the wanted
 * entries and extracts them, while Held only tells which rows have an entry. Open adds to the
 * members it fills, so an Unpacker serves for a single call of Run or Held.
 */
#include "model/pack_open.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "archive/zip_name.h"
#include "archive/zip_reader.h"
#include "model/field_file.h"
#include "model/set_file.h"
#include "system/ansi_path.h"
#include "system/file_stream.h"

namespace efx {
namespace {

// The saving code has a list of its own with the same fields. The two must agree, because the rows
// found here are compared with the rows missing there.
constexpr Field kMediaFields[] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                  Field::WrongSound, Field::NormalImage};
// MAX_PATH counts the closing null, so 259 bytes are left for the path.
constexpr std::size_t kMaxPathBytes = MAX_PATH - 1;

// Names are matched as Windows matches file names: without regard to case.
using NameKey = std::wstring;

// Entries and fields meet through this key, so both must be made here. The parts "media", "a.png"
// and "Media", "A.PNG" both give "MEDIA\A.PNG".
NameKey KeyOf(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "\\") + part;
  const int length =
      MultiByteToWideChar(932, 0, joined.data(), static_cast<int>(joined.size()), nullptr, 0);
  NameKey key(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(932, 0, joined.data(), static_cast<int>(joined.size()), key.data(), length);
  CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

// A UTF-8 name in code page 932 with no character guessed at; empty when it
// has none there.
std::string Utf8ToCodePage932(const std::string& utf8) {
  // The flag makes bytes that are not valid UTF-8 fail with 0 instead of being replaced. An empty
  // name gives 0 as well.
  const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                             static_cast<int>(utf8.size()), nullptr, 0);
  if (wideLength <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), wideLength);
  BOOL guessed = FALSE;
  // Without the flag Windows could put a lookalike for a character the code page lacks and leave
  // guessed unset, and the name would pass as exact.
  const int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                         nullptr, 0, nullptr, &guessed);
  std::string ansi(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, ansi.data(), length,
                      nullptr, &guessed);
  return guessed ? std::string() : ansi;
}

// The entry's folders and name in code page 932; nothing when the name could
// lead anywhere but below the folder it is unpacked into.
std::optional<EntryPath> AnsiEntryPath(const ZipEntry& entry) {
  // A UTF-8 name is checked twice, the second time in the code page 932 bytes that the disk calls
  // get. The converted name is the one returned.
  std::optional<EntryPath> path = SafeEntryPath(entry.name, entry.utf8);
  if (path && entry.utf8) {
    const std::string ansi = Utf8ToCodePage932(entry.name);
    path = ansi.empty() ? std::nullopt : SafeEntryPath(ansi, false);
  }
  // An entry that is itself a folder has no content to take. Write makes the folders a file needs.
  if (!path || path->folder) return std::nullopt;
  return path;
}

bool IsSetFileName(const std::string& name) {
  // The copy supplies the closing null that lstrcmpiA needs and a string_view does not promise.
  return lstrcmpiA(std::string(ExtensionOf(name)).c_str(), ".nam") == 0;
}

// Feeds the set file's content to the reader as it is inflated; the rest of
// a long one is still read, for its CRC.
class SetFileSink : public ByteSink {
 public:
  explicit SetFileSink(SetTableArray& table) : reader_(table) {}
  bool Write(const void* data, std::size_t size) override {
    if (reading_) reading_ = reader_.Feed({static_cast<const char*>(data), size});
    return true;
  }
  // Comes after the last Write. ReadSetFile calls it only when the whole entry came out without an
  // error.
  void Finish() { reader_.Finish(); }

 private:
  SetFileTableReader reader_;
  bool reading_ = true;
};

struct Wanted {
  std::string diskPath;
  // The folders above the file, outermost first, as Write must create them in that order.
  std::vector<std::string> folders;
};

class Unpacker {
 public:
  Unpacker(HANDLE pack, const std::string& folder)
      : source_(pack), zip_(source_), folder_(folder) {}

  // The set file is read into a table of its own, and table and setFolder are assigned only after
  // the last file is written, so a refusal on the way touches neither.
  PackRefusal Run(std::optional<int> onlySet, SetTableArray& table, std::string& setFolder) {
    auto read = std::make_unique<SetTableArray>();
    if (const PackRefusal refusal = Open(*read); refusal != PackRefusal::None) return refusal;
    for (int set = 0; set < kSetCount; ++set) {
      if (onlySet && set != *onlySet) continue;
      for (Field field : kMediaFields) Want((*read)[set][field].View());
    }
    // Writing starts once all rows are gathered, so a file that several rows name is extracted
    // once.
    for (const auto& [entry, wanted] : wanted_) {
      if (!Write(*entry, wanted)) return PackRefusal::Damaged;
    }
    table = *read;
    setFolder = setFolderPath_;
    return PackRefusal::None;
  }

  // Uses the same lookup as Run but writes nothing, so the folder is not needed. A pack that
  // cannot be read holds no rows.
  std::vector<std::pair<int, Field>> Held() {
    auto read = std::make_unique<SetTableArray>();
    std::vector<std::pair<int, Field>> held;
    if (Open(*read) != PackRefusal::None) return held;
    for (int set = 0; set < kSetCount; ++set) {
      for (Field field : kMediaFields) {
        if (EntryFor((*read)[set][field].View())) held.emplace_back(set, field);
      }
    }
    return held;
  }

 private:
  // Takes the entries' names and reads the set file into table.
  PackRefusal Open(SetTableArray& table) {
    if (zip_.Open() != ZipError::None) return PackRefusal::Damaged;
    std::vector<const ZipEntry*> setFiles;
    for (const ZipEntry& entry : zip_.Entries()) {
      std::optional<EntryPath> path = AnsiEntryPath(entry);
      if (!path) continue;
      // "x.nam" and "set\x.nam" count, "a\b\x.nam" does not.
      if (path->parts.size() <= 2 && IsSetFileName(path->parts.back())) {
        setFiles.push_back(&entry);
        // Overwritten by each set file met, which does no harm: Open goes on only when there is
        // exactly one.
        setFolder_ = std::vector<std::string>(path->parts.begin(), path->parts.end() - 1);
      }
      // emplace keeps the first of two entries whose names differ only in case.
      entries_.emplace(KeyOf(path->parts), &entry);
    }
    if (setFiles.empty()) return PackRefusal::NoSetFile;
    if (setFiles.size() > 1) return PackRefusal::SeveralSetFiles;
    for (const std::string& part : setFolder_) setFolderPath_ += part + "\\";
    return ReadSetFile(*setFiles.front(), table) ? PackRefusal::None : PackRefusal::Damaged;
  }

  bool ReadSetFile(const ZipEntry& entry, SetTableArray& table) {
    SetFileSink sink(table);
    if (zip_.Extract(entry, sink) != ZipError::None) return false;
    sink.Finish();
    return true;
  }

  // A relative field as it stands, an absolute one by its file name beside
  // the set file; each at its place in the pack. Nothing when the pack lacks
  // it; path gets its place.
  const ZipEntry* EntryFor(std::string_view field, EntryPath* path = nullptr) const {
    if (field.empty()) return nullptr;
    // With the set file in "set\", the field "C:\pics\a.png" is looked up as "set\a.png".
    if (!IsRelativePath(field)) field = field.substr(FolderPart(field).size());
    const std::optional<std::string> inPack = PathInPack(setFolderPath_, field);
    // The field's text comes out of the pack too, so it passes the same check as an entry's name
    // before it becomes a path on disk.
    const std::optional<EntryPath> place = inPack ? SafeEntryPath(*inPack, false) : std::nullopt;
    if (!place || place->folder) return nullptr;
    const auto found = entries_.find(KeyOf(place->parts));
    if (found == entries_.end()) return nullptr;
    // The field's spelling, not the entry's: the file on disk takes its upper and lower case from
    // the field.
    if (path) *path = *place;
    return found->second;
  }

  void Want(std::string_view field) {
    EntryPath path;
    const ZipEntry* entry = EntryFor(field, &path);
    if (!entry || wanted_.count(entry) > 0) return;
    Wanted wanted{folder_, {}};
    // For "set\img\a.png" in "D:\t" this collects "D:\t\set" and "D:\t\set\img" as folders and
    // ends with the file's own path.
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
      wanted.diskPath = PathInFolder(wanted.diskPath, path.parts[i]);
      if (i + 1 < path.parts.size()) wanted.folders.push_back(wanted.diskPath);
    }
    // A path too long for the ANSI calls is passed over, and the rest of the pack is still
    // unpacked.
    if (wanted.diskPath.size() <= kMaxPathBytes) wanted_.emplace(entry, wanted);
  }

  bool Write(const ZipEntry& entry, const Wanted& wanted) {
    // Failure is not checked, as the folder often exists already. If it is really lacking,
    // CreateFileA fails next.
    for (const std::string& folder : wanted.folders) CreateDirectoryA(folder.c_str(), nullptr);
    HANDLE file = CreateFileA(wanted.diskPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ZipError error = ZipError::WriteFailed;
    // Whatever way extraction ends, the handle is closed before the file is deleted: it was opened
    // without sharing, so deleting it while open would fail.
    try {
      FileSink sink(file);
      error = zip_.Extract(entry, sink);
    } catch (...) {
      CloseHandle(file);
      DeleteFileA(wanted.diskPath.c_str());
      throw;
    }
    CloseHandle(file);
    if (error != ZipError::None) DeleteFileA(wanted.diskPath.c_str());
    return error == ZipError::None;
  }

  // Must stay declared before zip_, which is built from it: members are initialised in order of
  // declaration.
  FileSource source_;
  ZipReader zip_;
  std::string folder_;
  std::vector<std::string> setFolder_;
  std::string setFolderPath_;  // "" or "folder\"
  std::map<NameKey, const ZipEntry*> entries_;
  std::map<const ZipEntry*, Wanted> wanted_;
};

}  // namespace

bool IsPackName(std::string_view name) {
  return lstrcmpiA(std::string(ExtensionOf(name)).c_str(), ".zip") == 0;
}

PackRefusal UnpackSetFile(HANDLE pack, const std::string& folder, std::optional<int> onlySet,
                          SetTableArray& table, std::string& setFolder) {
  return Unpacker(pack, folder).Run(onlySet, table, setFolder);
}

std::vector<std::pair<int, Field>> RowsHeldInPack(HANDLE pack) {
  return Unpacker(pack, {}).Held();
}

}  // namespace efx
