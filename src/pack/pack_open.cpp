// Packs room: reading a pack's entries, choosing those its sets name and writing them.
#include "pack/pack_open.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "archive/zip_name.h"
#include "archive/zip_reader.h"
#include "media/media_kind.h"
#include "media/media_size.h"
#include "model/field_file.h"
#include "setfile/set_file.h"
#include "model/start_dir.h"
#include "system/ansi_path.h"
#include "system/ansi_text.h"
#include "system/disk_space.h"
#include "system/file_stream.h"
#include "system/wide_path.h"

namespace efx {

PackRefusalFacts LastPackRefusal;

namespace {

constexpr Field kMediaFields[] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                  Field::WrongSound, Field::NormalImage};
constexpr std::size_t kMaxPathBytes = MAX_PATH - 1;
// A file takes whole clusters of the disk.
constexpr std::uint64_t kClusterBytes = 4096;

std::uint64_t OnDisk(std::uint64_t size) {
  return (size + kClusterBytes - 1) / kClusterBytes * kClusterBytes;
}

bool IsPictureField(Field field) {
  return field == Field::CorrectImage || field == Field::WrongImage || field == Field::NormalImage;
}

// Names are matched as Windows matches file names: without regard to case.
using NameKey = std::wstring;

NameKey KeyOf(std::wstring path) {
  CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

std::wstring FromCodePage(UINT codePage, const std::string& text) {
  const int length =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::wstring Joined(const std::vector<std::string>& parts, UINT codePage) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "\\") + part;
  return FromCodePage(codePage, joined);
}

NameKey KeyOf(const std::vector<std::string>& parts) {
  return KeyOf(Joined(parts, 932));
}

// A UTF-8 name in code page 932 with no character guessed at; empty when it
// has none there.
std::string Utf8ToCodePage932(const std::string& utf8) {
  const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                             static_cast<int>(utf8.size()), nullptr, 0);
  if (wideLength <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), wideLength);
  BOOL guessed = FALSE;
  const int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                         nullptr, 0, nullptr, &guessed);
  std::string ansi(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, ansi.data(), length,
                      nullptr, &guessed);
  return guessed ? std::string() : ansi;
}

// The entry's folders and name in code page 932; nothing when the name could
// lead anywhere but below the folder it is unpacked into, or the code page
// cannot spell it.
std::optional<EntryPath> AnsiEntryPath(const ZipEntry& entry) {
  std::optional<EntryPath> path = SafeEntryPath(entry.name, entry.utf8);
  if (path && entry.utf8) {
    const std::string ansi = Utf8ToCodePage932(entry.name);
    path = ansi.empty() ? std::nullopt : SafeEntryPath(ansi, false);
  }
  if (!path || path->folder) return std::nullopt;
  return path;
}

// The names of a path, "?" for what code page 932 cannot spell.
EntryPath StandInPath(const std::wstring& path) {
  EntryPath standIn;
  std::size_t start = 0;
  for (std::size_t cut = path.find(L'\\'); start <= path.size(); cut = path.find(L'\\', start)) {
    if (cut == std::wstring::npos) cut = path.size();
    standIn.parts.push_back(AnsiWithStandIns(path.substr(start, cut - start)));
    start = cut + 1;
  }
  return standIn;
}

// A UTF-8 entry's path as it says, "\" between its names, where code page 932
// cannot spell it; nothing for any other entry.
std::optional<std::wstring> UnicodeEntryPath(const ZipEntry& entry) {
  if (!entry.utf8 || !Utf8ToCodePage932(entry.name).empty()) return std::nullopt;
  const std::optional<EntryPath> path = SafeEntryPath(entry.name, true);
  if (!path || path->folder) return std::nullopt;
  const std::wstring wide = Joined(path->parts, CP_UTF8);
  if (wide.empty() || wide.find(L'\xFFFD') != std::wstring::npos) return std::nullopt;
  return wide;
}

bool IsSetFileName(const std::string& name) {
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
  void Finish() { reader_.Finish(); }

 private:
  SetFileTableReader reader_;
  bool reading_ = true;
};

struct Wanted {
  std::string inFolder;  // the path below the folder
  std::string diskPath;  // "?" for what code page 932 cannot spell
  std::vector<std::string> folders;
  std::wstring wideInFolder;  // where code page 932 cannot spell inFolder
  bool picture = false;       // named by a picture field
  bool sound = false;         // named by a sound field
};

// Keeps the first bytes of an entry and then stops its extraction.
class HeadSink : public ByteSink {
 public:
  bool Write(const void* data, std::size_t size) override {
    const std::size_t taken = std::min(size, kSniffBytes - head_.size());
    head_.append(static_cast<const char*>(data), taken);
    return head_.size() < kSniffBytes;
  }
  const std::string& Head() const { return head_; }

 private:
  std::string head_;
};

struct FileState {
  std::uint64_t size;
  std::uint64_t written;  // the last-write time
  DWORD attributes;
};

std::optional<FileState> StateOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return FileState{
      std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow,
      std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime,
      data.dwFileAttributes};
}

// The file the earlier unpack wrote for this entry, when it is still there
// with the size and time it was written with.
std::optional<UnpackedFile> Unchanged(const ZipEntry& entry, const Wanted& wanted,
                                      const UnpackedFiles& earlier) {
  const auto same = std::find_if(earlier.begin(), earlier.end(), [&](const UnpackedFile& file) {
    return file.path == wanted.inFolder && file.crc == entry.crc && file.size == entry.size;
  });
  if (same == earlier.end()) return std::nullopt;
  const std::optional<FileState> now = StateOf(wanted.diskPath);
  const DWORD notAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (!now || (now->attributes & notAFile) || now->size != same->size ||
      now->written != same->written) {
    return std::nullopt;
  }
  return *same;
}

// Names, methods, sizes, CRCs and places, each entry's.
std::uint64_t DirectoryHash(const std::vector<ZipEntry>& entries) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](const void* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    }
  };
  for (const ZipEntry& entry : entries) {
    add(entry.name.data(), entry.name.size() + 1);
    for (std::uint64_t value :
         {std::uint64_t{entry.flags}, std::uint64_t{entry.method}, std::uint64_t{entry.crc},
          entry.packedSize, entry.size, entry.localOffset}) {
      add(&value, sizeof value);
    }
  }
  return hash;
}

class Unpacker {
 public:
  Unpacker(ByteSource& pack, const std::string& folder, PackRefusalFacts& facts)
      : zip_(pack), folder_(folder), facts_(facts) {}

  PackRefusal Run(std::optional<int> onlySet, SetTableArray& table, std::string& setFolder,
                  UnpackedFiles* files) {
    auto read = std::make_unique<SetTableArray>();
    if (const PackRefusal refusal = Open(*read); refusal != PackRefusal::None) return refusal;
    for (int set = 0; set < kSetCount; ++set) {
      if (onlySet && set != *onlySet) continue;
      for (Field field : kMediaFields) Want(set, field, (*read)[set][field]);
    }
    const PackRefusal written = WriteWanted(files);
    if (written != PackRefusal::None) return written;
    table = *read;
    setFolder = setFolderPath_;
    return PackRefusal::None;
  }

  std::vector<std::pair<int, Field>> Held() {
    auto read = std::make_unique<SetTableArray>();
    std::vector<std::pair<int, Field>> held;
    if (Open(*read) != PackRefusal::None) return held;
    for (int set = 0; set < kSetCount; ++set) {
      for (Field field : kMediaFields) {
        if (EntryFor((*read)[set][field])) held.emplace_back(set, field);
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
      if (const std::optional<std::wstring> wide = UnicodeEntryPath(entry)) {
        unicodeEntries_.emplace(KeyOf(*wide), std::pair{&entry, *wide});
        continue;
      }
      std::optional<EntryPath> path = AnsiEntryPath(entry);
      if (!path) continue;
      if (path->parts.size() <= 2 && IsSetFileName(path->parts.back())) {
        setFiles.push_back(&entry);
        setFolder_ = std::vector<std::string>(path->parts.begin(), path->parts.end() - 1);
      }
      entries_.emplace(KeyOf(path->parts), &entry);
    }
    if (setFiles.empty()) return PackRefusal::NoSetFile;
    if (setFiles.size() > 1) return PackRefusal::SeveralSetFiles;
    for (const std::string& part : setFolder_) setFolderPath_ += part + "\\";
    return ReadSetFile(*setFiles.front(), table) ? PackRefusal::None : PackRefusal::Damaged;
  }

  // What the folder does not hold as the earlier unpack left it, once each
  // entry is known to be of a size its kind can have and the disk to have
  // room for it.
  PackRefusal WriteWanted(UnpackedFiles* files) {
    UnpackedFiles unpacked;
    std::vector<std::pair<const ZipEntry*, const Wanted*>> toWrite;
    std::uint64_t toWriteSize = 0;
    for (const auto& [entry, wanted] : wanted_) {
      const std::optional<UnpackedFile> kept =
          files ? Unchanged(*entry, wanted, *files) : std::nullopt;
      if (kept) {
        unpacked.push_back(*kept);
      } else {
        toWrite.emplace_back(entry, &wanted);
        toWriteSize += OnDisk(entry->size);
      }
    }
    // Those kept from an earlier unpack too: an apply copies them.
    for (const auto& [entry, wanted] : wanted_) {
      if (const PackRefusal refusal = CheckSize(*entry, wanted); refusal != PackRefusal::None) {
        return refusal;
      }
    }
    if (!toWrite.empty() || ApplyCopiesSize() > 0) {
      if (const PackRefusal refusal = CheckRoom(toWriteSize); refusal != PackRefusal::None) {
        return refusal;
      }
    }
    for (const auto& [entry, wanted] : toWrite) {
      if (!Write(*entry, *wanted)) return PackRefusal::Damaged;
      const std::optional<FileState> state = StateOf(wanted->diskPath);
      unpacked.push_back({wanted->inFolder, entry->crc, entry->size, state ? state->written : 0});
    }
    if (files) *files = std::move(unpacked);
    return PackRefusal::None;
  }

  // Judged on the entry's first bytes, read before anything is written.
  PackRefusal CheckSize(const ZipEntry& entry, const Wanted& wanted) {
    HeadSink head;
    const ZipError error = zip_.Extract(entry, head);
    if (error != ZipError::None && error != ZipError::WriteFailed) return PackRefusal::Damaged;
    if ((!wanted.picture || HasSizeOfItsKind(head.Head(), entry.size, true)) &&
        (!wanted.sound || HasSizeOfItsKind(head.Head(), entry.size, false))) {
      return PackRefusal::None;
    }
    facts_ = {0, 0, wanted.inFolder};
    return PackRefusal::TooLarge;
  }

  // The files of the set that names the most bytes, as an apply copies them
  // into the drill's folder.
  std::uint64_t ApplyCopiesSize() const {
    std::uint64_t most = 0;
    for (const auto& [set, entries] : setEntries_) {
      std::uint64_t size = 0;
      for (const ZipEntry* entry : entries) size += OnDisk(entry->size);
      most = std::max(most, size);
    }
    return most;
  }

  PackRefusal CheckRoom(std::uint64_t unpackSize) {
    const std::uint64_t copies = StartDir.empty() ? 0 : ApplyCopiesSize();
    const bool together = copies > 0 && OnSameDisk(folder_, StartDir);
    const std::uint64_t here = unpackSize + (together ? copies : 0);
    const std::optional<DiskRoom> room = RoomOnDisk(folder_);
    if (!room || !room->Fits(here)) {
      facts_ = {here + (room ? room->reserve : 0), room ? room->free : 0, {}};
      return PackRefusal::NoRoom;
    }
    if (copies > 0 && !together) {
      const std::optional<DiskRoom> drill = RoomOnDisk(StartDir);
      if (!drill || !drill->Fits(copies)) {
        facts_ = {copies + (drill ? drill->reserve : 0), drill ? drill->free : 0, {}};
        return PackRefusal::NoRoom;
      }
    }
    return PackRefusal::None;
  }

  bool ReadSetFile(const ZipEntry& entry, SetTableArray& table) {
    SetFileSink sink(table);
    if (zip_.Extract(entry, sink) != ZipError::None) return false;
    sink.Finish();
    return true;
  }

  // A relative field as it stands, an absolute one by its file name beside
  // the set file; each at its place in the pack. Nothing when the pack lacks
  // it; path gets its place (wide, where code page 932 cannot spell it).
  const ZipEntry* EntryFor(const FieldText& said, EntryPath* path = nullptr,
                           std::wstring* wide = nullptr) const {
    std::string_view field = said.View();
    if (field.empty()) return nullptr;
    if (!said.Said().empty()) return UnicodeEntryFor(said, wide);
    if (!IsRelativePath(field)) field = field.substr(FolderPart(field).size());
    const std::optional<std::string> inPack = PathInPack(setFolderPath_, field);
    const std::optional<EntryPath> place = inPack ? SafeEntryPath(*inPack, false) : std::nullopt;
    if (!place || place->folder) return nullptr;
    const auto found = entries_.find(KeyOf(place->parts));
    if (found == entries_.end()) return nullptr;
    if (path) *path = *place;
    return found->second;
  }

  // A field whose text code page 932 cannot spell, among the entries it cannot spell either.
  const ZipEntry* UnicodeEntryFor(const FieldText& said, std::wstring* wide) const {
    const std::wstring text(said.Said().begin(), said.Said().end());
    const std::optional<std::wstring> inPack =
        WidePathInPack(FromCodePage(932, setFolderPath_), WideNameInPack(said.View(), text));
    if (!inPack) return nullptr;
    const auto found = unicodeEntries_.find(KeyOf(*inPack));
    if (found == unicodeEntries_.end()) return nullptr;
    if (wide) *wide = found->second.second;
    return found->second.first;
  }

  void Want(int set, Field field, const FieldText& text) {
    EntryPath path;
    std::wstring wide;
    const ZipEntry* entry = EntryFor(text, &path, &wide);
    if (!entry) return;
    if (const auto known = wanted_.find(entry); known != wanted_.end()) {
      Named(set, field, entry, known->second);
      return;
    }
    if (!wide.empty()) path = StandInPath(wide);
    Wanted wanted{{}, folder_, {}, wide};
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
      wanted.inFolder += (i == 0 ? "" : "\\") + path.parts[i];
      wanted.diskPath = PathInFolder(wanted.diskPath, path.parts[i]);
      if (i + 1 < path.parts.size()) wanted.folders.push_back(wanted.diskPath);
    }
    if (wanted.diskPath.size() > kMaxPathBytes) return;
    Named(set, field, entry, wanted_.emplace(entry, wanted).first->second);
  }

  void Named(int set, Field field, const ZipEntry* entry, Wanted& wanted) {
    (IsPictureField(field) ? wanted.picture : wanted.sound) = true;
    std::vector<const ZipEntry*>& named = setEntries_[set];
    if (std::find(named.begin(), named.end(), entry) == named.end()) named.push_back(entry);
  }

  // A name code page 932 cannot spell is written as it is, its folders too.
  bool Write(const ZipEntry& entry, const Wanted& wanted) {
    std::wstring diskPath = AnsiToWide(wanted.diskPath);
    if (wanted.wideInFolder.empty()) {
      for (const std::string& folder : wanted.folders) CreateDirectoryA(folder.c_str(), nullptr);
    } else {
      std::wstring base = AnsiToWide(folder_);
      if (!base.empty() && base.back() != L'\\') base += L'\\';
      diskPath = base + wanted.wideInFolder;
      for (std::size_t cut = diskPath.find(L'\\', base.size()); cut != std::wstring::npos;
           cut = diskPath.find(L'\\', cut + 1)) {
        CreateDirectoryW(diskPath.substr(0, cut).c_str(), nullptr);
      }
    }
    HANDLE file = CreateFileW(diskPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ZipError error = ZipError::WriteFailed;
    try {
      FileSink sink(file);
      error = zip_.Extract(entry, sink);
    } catch (...) {
      CloseHandle(file);
      DeleteFileW(diskPath.c_str());
      throw;
    }
    CloseHandle(file);
    if (error != ZipError::None) DeleteFileW(diskPath.c_str());
    return error == ZipError::None;
  }

  ZipReader zip_;
  std::string folder_;
  std::vector<std::string> setFolder_;
  std::string setFolderPath_;  // "" or "folder\"
  std::map<NameKey, const ZipEntry*> entries_;
  std::map<NameKey, std::pair<const ZipEntry*, std::wstring>> unicodeEntries_;
  std::map<const ZipEntry*, Wanted> wanted_;
  std::map<int, std::vector<const ZipEntry*>> setEntries_;  // each set's, once
  PackRefusalFacts& facts_;
};

}  // namespace

bool IsPackName(std::string_view name) {
  return lstrcmpiA(std::string(ExtensionOf(name)).c_str(), ".zip") == 0;
}

PackRefusal UnpackSetFile(HANDLE pack, const std::string& folder, std::optional<int> onlySet,
                          SetTableArray& table, std::string& setFolder, UnpackedFiles* files,
                          PackRefusalFacts& facts) {
  FileSource source(pack);
  return UnpackSetFile(source, folder, onlySet, table, setFolder, files, facts);
}

PackRefusal UnpackSetFile(ByteSource& pack, const std::string& folder, std::optional<int> onlySet,
                          SetTableArray& table, std::string& setFolder, UnpackedFiles* files,
                          PackRefusalFacts& facts) {
  return Unpacker(pack, folder, facts).Run(onlySet, table, setFolder, files);
}

std::vector<std::pair<int, Field>> RowsHeldInPack(HANDLE pack) {
  FileSource source(pack);
  PackRefusalFacts unused;
  return Unpacker(source, {}, unused).Held();
}

std::optional<std::uint64_t> PackDirectoryHash(HANDLE pack) {
  FileSource source(pack);
  ZipReader zip(source);
  if (zip.Open() != ZipError::None) return std::nullopt;
  return DirectoryHash(zip.Entries());
}

}  // namespace efx
