// Packs room: planning, checking and writing a pack beside the old one.
#include "pack/pack_save.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>

#include "archive/zip_writer.h"
#include "media/media_kind.h"
#include "media/media_size.h"
#include "model/field_file.h"
#include "model/media_names.h"
#include "pack/pack_open.h"
#include "setfile/set_file.h"
#include "setfile/set_file_codec.h"
#include "setfile/unicode_set_file.h"
#include "system/file_handle.h"
#include "system/ansi_path.h"
#include "system/app_error.h"
#include "system/file_identity.h"
#include "system/file_stream.h"
#include "system/replace_file.h"

namespace efx {

std::optional<PackTooLarge> LastPackTooLarge;

namespace {

constexpr Field kMediaFields[] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                  Field::WrongSound, Field::NormalImage};
constexpr std::size_t kMaxNameBytes = 259;

struct PackedFile {
  std::string source;
  std::string entry;     // below kPackMediaFolder
  bool picture = false;  // named by a picture field
  bool sound = false;    // named by a sound field
};

// A file whose name code page 932 cannot spell is packed under that name
// with "_" for each such character: the pack's entries and set-file paths are
// read in the code page, and the short form would name it by a made-up alias.
std::string EntrySource(const FieldText& field, const std::string& found) {
  const std::optional<std::wstring> said = UnicodeFieldText(field);
  if (!said) return found;
  const std::size_t cut = said->find_last_of(L"\\/:");
  const std::wstring name = cut == std::wstring::npos ? *said : said->substr(cut + 1);
  const int units = static_cast<int>(name.size());
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), units, nullptr, 0,
                                       "_", nullptr);
  std::string ansi(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), units, ansi.data(), size, "_",
                        nullptr);
  }
  return ansi;
}

bool IsPictureField(Field field) {
  return field == Field::CorrectImage || field == Field::WrongImage || field == Field::NormalImage;
}

}  // namespace

// Which files go in, and the table as the pack's set file holds it; made on
// the window's thread from the sets as they stand, then used on any.
class PackPlan {
 public:
  PackPlan()
      : table_(std::make_unique<SetTableArray>(SetTable)),
        places_(FieldPlaces::Now()),
        text_(LoadedSetFileText) {}

  // Rows naming the same text name the same file: each text is looked up once.
  void Take(int set, Field field) {
    FieldText& text = (*table_)[set][field];
    if (text.Size() == 0) return;
    // A row the pack gave is found by the pack's rule, the teacher's by hers.
    auto [known, isNew] = found_.try_emplace(
        {std::string(text.View()), text.Said(), places_.IsPackRow(*table_, set, field)});
    if (isNew) known->second = Find(set, field);
    if (known->second == kMissing) {
      missing_.push_back({set, field});
    } else if (known->second != kUnchanged) {
      PackedFile& file = files_[known->second];
      (IsPictureField(field) ? file.picture : file.sound) = true;
      text.Assign(std::string(kPackMediaFolder) + "\\" + file.entry);
    }
  }

  const SetTableArray& Table() const { return *table_; }
  // The encoding the table was loaded in.
  const SetFileText& Text() const { return text_; }
  // In the order the sets first name them.
  const std::vector<PackedFile>& Files() const { return files_; }
  const std::vector<FieldRow>& Missing() const { return missing_; }

 private:
  static constexpr std::size_t kMissing = SIZE_MAX, kUnchanged = SIZE_MAX - 1;

  // The file's place in files_, or kMissing, or kUnchanged for a relative
  // field found in StartDir.
  std::size_t Find(int set, Field field) {
    const FieldText& text = (*table_)[set][field];
    const FieldFile file = places_.LocateRow(*table_, set, field);
    if (file.place == FieldPlace::Missing) return kMissing;
    if (file.place == FieldPlace::Stored && IsRelativePath(text.View())) return kUnchanged;
    const std::optional<FileIdentity> identity = FileIdentityOf(file.path);
    if (!identity) return kMissing;
    auto [known, isNew] = indexOf_.try_emplace(*identity, files_.size());
    if (isNew) files_.push_back({file.path, names_.For(EntrySource(text, file.path))});
    return known->second;
  }

  std::unique_ptr<SetTableArray> table_;
  FieldPlaces places_;
  SetFileText text_;
  std::map<std::tuple<std::string, std::u16string, bool>, std::size_t> found_;
  std::map<FileIdentity, std::size_t> indexOf_;
  std::vector<PackedFile> files_;
  MediaNames names_;
  std::vector<FieldRow> missing_;
};

namespace {

void StampFrom(HANDLE file, ZipEntryInfo& info) {
  FILETIME written{}, local{};
  if (GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local)) {
    FileTimeToDosDateTime(&local, &info.dosDate, &info.dosTime);
  }
}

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
  const std::string_view name = std::string_view(packPath).substr(FolderPart(packPath).size());
  return std::string(name.substr(0, name.size() - ExtensionOf(name).size())) + ".nam";
}

// Code page 932 as Explorer's readers expect, unless a field needs more: then
// UTF-8 with its mark, which the pack's reader reads, so that no field is lost.
std::string EncodePackSetFile(const PackPlan& plan) {
  const bool ansi = plan.Text().encoding == SetFileEncoding::Ansi;
  return EncodeTable(plan.Table(),
                     ansi ? SavedText(plan.Table(), {}) : SetFileText{SetFileEncoding::Utf8, true});
}

// Counts what is read for the progress shown, and ends the save at a cancel.
class WatchedSource : public ByteSource {
 public:
  WatchedSource(ByteSource& source, WorkProgress* progress)
      : source_(source), progress_(progress) {}
  std::uint64_t Size() const override { return source_.Size(); }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (progress_ && progress_->cancelled) return false;
    if (!source_.ReadAt(offset, out, size)) return false;
    if (progress_) progress_->done += size;
    return true;
  }

 private:
  ByteSource& source_;
  WorkProgress* progress_;
};

std::uint64_t SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Judges the file by its first bytes as the pack's reader will, before any
// of it is packed: what the reader would refuse is a read that fails. The
// writer's first read is of a whole block, at least kSniffBytes.
class KindCheckedSource : public ByteSource {
 public:
  KindCheckedSource(ByteSource& source, const PackedFile& file,
                    std::optional<PackTooLarge>& tooLarge)
      : source_(source), file_(file), tooLarge_(tooLarge) {}
  std::uint64_t Size() const override { return source_.Size(); }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (!source_.ReadAt(offset, out, size)) return false;
    if (offset != 0 || checked_) return true;
    checked_ = true;
    const std::string_view head(static_cast<const char*>(out), std::min(size, kSniffBytes));
    if ((!file_.picture || HasSizeOfItsKind(head, Size(), true)) &&
        (!file_.sound || HasSizeOfItsKind(head, Size(), false))) {
      return true;
    }
    tooLarge_ = PackTooLarge{file_.source, false};
    return false;
  }

 private:
  ByteSource& source_;
  const PackedFile& file_;
  std::optional<PackTooLarge>& tooLarge_;
  bool checked_ = false;
};

class PackWriter {
 public:
  PackWriter(ByteSink& sink, const std::string& packPath, WorkProgress* progress,
             std::optional<PackTooLarge>& tooLarge)
      : zip_(sink), packPath_(packPath), progress_(progress), tooLarge_(tooLarge) {}

  bool Write(const PackPlan& plan) {
    std::uint64_t total = 0;
    for (const PackedFile& file : plan.Files()) total += SizeOf(file.source);
    if (progress_) progress_->total += total;
    // What the reader takes, the set file (far below a mebibyte) included.
    const ZipLimits limits;
    if (total + (std::uint64_t{1} << 20) > limits.maxTotalSize ||
        plan.Files().size() + 1 > limits.maxEntries) {
      tooLarge_ = PackTooLarge{{}, true};
      return false;
    }
    for (const PackedFile& file : plan.Files()) {
      if (!AddFile(file)) return false;
    }
    const std::string setFile = EncodePackSetFile(plan);
    MemorySource source(setFile);
    ZipEntryInfo info{SetFileEntryName(packPath_), false, ZipMethod::Deflate};
    StampNow(info);
    return zip_.Add(info, source) == ZipError::None && zip_.Finish() == ZipError::None;
  }

 private:
  // A file that went away since it was found is a read error.
  bool AddFile(const PackedFile& file) {
    FileHandle handle(CreateFileA(file.source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) throw IoError(GetLastError());
    FileSource source(handle.Get());
    // Pictures and sounds already compressed gain nothing from deflate: the
    // writer tries it on the first block.
    ZipEntryInfo info{std::string(kPackMediaFolder) + "/" + file.entry, false, ZipMethod::Deflate};
    info.deflateOnlyIfItPays = true;
    StampFrom(handle.Get(), info);
    KindCheckedSource checked(source, file, tooLarge_);
    WatchedSource watched(checked, progress_);
    return zip_.Add(info, watched) == ZipError::None;
  }

  ZipWriter zip_;
  const std::string& packPath_;
  WorkProgress* progress_;
  std::optional<PackTooLarge>& tooLarge_;
};

bool WritePackFile(HANDLE file, const std::string& packPath, const PackPlan& plan,
                   WorkProgress* progress, std::optional<PackTooLarge>& tooLarge) {
  FileSink sink(file);
  if (!PackWriter(sink, packPath, progress, tooLarge).Write(plan)) return false;
  sink.Flush();
  return true;
}

void PlanEveryRow(PackPlan& plan) {
  for (int set = 0; set < kSetCount; ++set) {
    for (Field field : kMediaFields) plan.Take(set, field);
  }
}

}  // namespace

OldPackLook::OldPackLook(std::string path)
    : path_(std::move(path)), plan_(std::make_unique<PackPlan>()) {}

OldPackLook::~OldPackLook() = default;

void OldPackLook::Run() {
  FileHandle old(CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!old.IsOpen() || GetFileType(old.Get()) != FILE_TYPE_DISK) return;
  const std::vector<std::pair<int, Field>> held = RowsHeldInPack(old.Get());
  PlanEveryRow(*plan_);
  for (const FieldRow& row : plan_->Missing()) {
    if (std::find(held.begin(), held.end(), std::pair(row.set, row.field)) != held.end()) {
      dropped_.push_back(row);
    }
  }
}

std::vector<FieldRow> RowsASaveWouldDrop(const std::string& path) {
  OldPackLook look(path);
  look.Run();
  return look.Dropped();
}

PackSave::PackSave(std::string path)
    : path_(std::move(path)), plan_(std::make_unique<PackPlan>()) {}

PackSave::~PackSave() = default;

void PackSave::Run(WorkProgress* progress) {
  PlanEveryRow(*plan_);
  const auto fill = [&](HANDLE file) {
    return WritePackFile(file, path_, *plan_, progress, tooLarge_) &&
           !(progress && progress->cancelled);
  };
  cancelled_ = false;
  if (path_.size() > kMaxNameBytes || !MayReplaceFile(path_) ||
      ReplaceFileThrough(path_, fill) != ReplaceOutcome::Replaced) {
    cancelled_ = progress && progress->cancelled;
    outcome_ = Outcome::NotMade;
  } else {
    outcome_ = Outcome::Made;
  }
}

std::vector<FieldRow> PackSave::Finish() {
  LastPackTooLarge = tooLarge_;
  // The name changes only once the pack stands: a quit meanwhile, a cancel or
  // an error records the file that still is.
  if (outcome_ == Outcome::Made) {
    SetFileName = path_;
  } else if (outcome_ == Outcome::NotMade && !cancelled_ && !tooLarge_) {
    SetFileName = kSaveFailed;
  }
  return plan_->Missing();
}

std::vector<FieldRow> SavePack(const std::string& path, WorkProgress* progress) {
  PackSave save(path);
  LastPackTooLarge.reset();
  save.Run(progress);
  return save.Finish();
}

}  // namespace efx
