/*
 * Writes the current sets and the files they name into one zip. PackPlan walks the media fields
 * first, deciding which files go in and changing a copy of the table to point at their places in
 * the pack. PackWriter then adds those files and, last, the set file encoded from that copy.
 * SavePack does this through ReplaceFileThrough, while RowsASaveWouldDrop makes the same plan
 * without writing and compares it with the pack that stands at the path.
 */
#include "model/pack_save.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "archive/zip_writer.h"
#include "media/media_kind.h"
#include "model/field_file.h"
#include "model/media_names.h"
#include "model/pack_open.h"
#include "model/set_file.h"
#include "model/set_file_codec.h"
#include "system/file_handle.h"
#include "system/ansi_path.h"
#include "system/app_error.h"
#include "system/file_identity.h"
#include "system/file_stream.h"
#include "system/replace_file.h"

namespace efx {
namespace {

constexpr Field kMediaFields[] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                  Field::WrongSound, Field::NormalImage};
constexpr std::size_t kMaxNameBytes = 259;

struct PackedFile {
  std::string source;
  std::string entry;  // below kPackMediaFolder
};

// Which files go in, and the table as the pack's set file holds it.
class PackPlan {
 public:
  // A copy, so that planning leaves SetTable and the user's own paths in it unchanged.
  PackPlan() : table_(std::make_unique<SetTableArray>(SetTable)) {}

  void Take(int set, Field field) {
    FieldText& text = (*table_)[set][field];
    if (text.Size() == 0) return;
    const FieldFile file = LocateFieldFile(text.View());
    // The field keeps its text in the pack's table, and the save goes on without the file.
    if (file.place == FieldPlace::Missing) {
      missing_.push_back({set, field});
      return;
    }
    if (file.place == FieldPlace::Stored && IsRelativePath(text.View())) return;
    const std::optional<FileIdentity> identity = FileIdentityOf(file.path);
    // A file that was located but cannot be identified is treated as missing too.
    if (!identity) {
      missing_.push_back({set, field});
      return;
    }
    // The size before the push is the index the new file will get. If rows name A, B and A again,
    // A gets 0, B gets 1 and the third row finds 0, so A is packed once. Going by identity, two
    // paths to one file count as one.
    auto [known, isNew] = indexOf_.try_emplace(*identity, files_.size());
    if (isNew) files_.push_back({file.path, names_.For(file.path)});
    // Relative to the set file, which lies at the top of the pack. AddFile must use the same
    // folder and name for its entry, there with the "/" that zip names use.
    text.Assign(std::string(kPackMediaFolder) + "\\" + files_[known->second].entry);
  }

  const SetTableArray& Table() const { return *table_; }
  // In the order the sets first name them.
  const std::vector<PackedFile>& Files() const { return files_; }
  const std::vector<FieldRow>& Missing() const { return missing_; }

 private:
  std::unique_ptr<SetTableArray> table_;
  std::map<FileIdentity, std::size_t> indexOf_;
  std::vector<PackedFile> files_;
  MediaNames names_;
  std::vector<FieldRow> missing_;
};

// Pictures and sounds already compressed gain nothing from deflate.
ZipMethod MethodFor(FileSource& source) {
  // A file shorter than kSniffBytes is read whole. The minimum is taken in 64 bits, so a huge size
  // is not cut before it is compared.
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), kSniffBytes)),
                   '\0');
  if (!source.ReadAt(0, head.data(), head.size())) return ZipMethod::Deflate;
  return SniffMedia(head) == MediaKind::Other ? ZipMethod::Deflate : ZipMethod::Store;
}

// Zip entries carry a DOS date and time, in local time and steps of two seconds. On failure info
// keeps the stamp it had.
void StampFrom(HANDLE file, ZipEntryInfo& info) {
  FILETIME written{}, local{};
  if (GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local)) {
    FileTimeToDosDateTime(&local, &info.dosDate, &info.dosTime);
  }
}

// The set file is encoded in memory, so there is no file whose time it could take.
void StampNow(ZipEntryInfo& info) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME local{};
  if (SystemTimeToFileTime(&now, &local))
    FileTimeToDosDateTime(&local, &info.dosDate, &info.dosTime);
}

// The set file's own name in the pack: the pack's, in the ANSI code page
// without the UTF-8 flag, as Explorer on a Japanese PC writes and reads names.
std::string SetFileEntryName(const std::string& packPath) {
  // "C:\packs\Math.zip" gives "Math.nam", with no folder, which puts it at the top of the pack.
  const std::string_view name = std::string_view(packPath).substr(FolderPart(packPath).size());
  return std::string(name.substr(0, name.size() - ExtensionOf(name).size())) + ".nam";
}

class PackWriter {
 public:
  PackWriter(ByteSink& sink, const std::string& packPath) : zip_(sink), packPath_(packPath) {}

  bool Write(const PackPlan& plan) {
    for (const PackedFile& file : plan.Files()) {
      if (!AddFile(file)) return false;
    }
    const std::string setFile = EncodeSetFile(plan.Table());
    MemorySource source(setFile);
    ZipEntryInfo info{SetFileEntryName(packPath_), false, ZipMethod::Deflate};
    StampNow(info);
    // Finish writes the zip's directory, so it must follow the last Add, and without it the file
    // is no readable zip.
    return zip_.Add(info, source) == ZipError::None && zip_.Finish() == ZipError::None;
  }

 private:
  // A file that went away since it was found is a read error.
  bool AddFile(const PackedFile& file) {
    // Others may read the file meanwhile but not write to it, so its content holds still while it
    // is copied.
    FileHandle handle(CreateFileA(file.source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) throw IoError(GetLastError());
    FileSource source(handle.Get());
    ZipEntryInfo info{std::string(kPackMediaFolder) + "/" + file.entry, false, MethodFor(source)};
    StampFrom(handle.Get(), info);
    return zip_.Add(info, source) == ZipError::None;
  }

  ZipWriter zip_;
  // A reference, so the path must outlive the writer.
  const std::string& packPath_;
};

bool WritePackFile(HANDLE file, const std::string& packPath, const PackPlan& plan) {
  FileSink sink(file);
  if (!PackWriter(sink, packPath).Write(plan)) return false;
  // Only a zip written to its end is flushed. A failed one returns before this.
  sink.Flush();
  return true;
}

void PlanEveryRow(PackPlan& plan) {
  for (int set = 0; set < kSetCount; ++set) {
    for (Field field : kMediaFields) plan.Take(set, field);
  }
}

}  // namespace

std::vector<FieldRow> RowsASaveWouldDrop(const std::string& path) {
  FileHandle old(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  // With no file at the path, or something other than a disk file, there is no old pack that could
  // lose anything.
  if (!old.IsOpen() || GetFileType(old.Get()) != FILE_TYPE_DISK) return {};
  const std::vector<std::pair<int, Field>> held = RowsHeldInPack(old.Get());
  PackPlan plan;
  PlanEveryRow(plan);
  std::vector<FieldRow> dropped;
  for (const FieldRow& row : plan.Missing()) {
    // A row counts only when its file is missing now and the old pack has it. One missing from
    // both loses nothing by the save.
    if (std::find(held.begin(), held.end(), std::pair(row.set, row.field)) != held.end()) {
      dropped.push_back(row);
    }
  }
  return dropped;
}

std::vector<FieldRow> SavePack(const std::string& path) {
  // Planned before anything is replaced, so the files are located while the old pack still stands.
  PackPlan plan;
  PlanEveryRow(plan);
  SetFileName = path;
  const auto fill = [&](HANDLE file) { return WritePackFile(file, path, plan); };
  // The checks run from left to right, so a path over 259 bytes or one that may not be replaced
  // stops the save before any writing. Failure shows in SetFileName alone: the missing rows are
  // returned either way.
  if (path.size() > kMaxNameBytes || !MayReplaceFile(path) ||
      ReplaceFileThrough(path, fill) != ReplaceOutcome::Replaced) {
    SetFileName = kSaveFailed;
  }
  return plan.Missing();
}

}  // namespace efx
