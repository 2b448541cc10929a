#include "model/apply_set.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/drill_file.h"
#include "model/apply_rows.h"
#include "model/effect_set.h"
#include "model/start_dir.h"
#include "system/ansi_path.h"
#include "system/folder_lock.h"
#include "system/replace_file.h"

namespace efx {
namespace {

// The drill program reads these names; the order is the order of copying
// where it matters (see RowsStandApart).
struct ApplyRow {
  Field source;
  const char* destination;
  DrillMedia media;
};
constexpr std::array<ApplyRow, 5> kApplyRows = {{
    {Field::CorrectImage, "maru1.bmp", DrillMedia::Picture},
    {Field::CorrectSound, "maru1.wav", DrillMedia::Sound},
    {Field::WrongImage, "batu1.bmp", DrillMedia::Picture},
    {Field::WrongSound, "batu1.wav", DrillMedia::Sound},
    {Field::NormalImage, "mascot.bmp", DrillMedia::Picture},
}};

// Side by side, the sounds are started first: a recording takes longest to
// turn, and the pictures are made beside it.
constexpr std::array<std::size_t, 5> kSoundsFirst = {1, 3, 0, 2, 4};

constexpr std::size_t kMaxPathBytes = 200;
// Far more than the files of one apply take, long recordings included.
constexpr ULONGLONG kRoomForSideBySide = ULONGLONG{1} << 30;

struct FileIdentity {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Opens with the given access; empty when the file cannot be opened so.
std::optional<FileIdentity> IdentityOf(const std::string& path, DWORD access) {
  HANDLE file =
      CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Where the decoder or writer gave up: a disk with no room says so, else the
// file is no picture or sound that can be read.
RowTrouble FillTrouble(DWORD error) {
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return RowTrouble::DiskFull;
  ULARGE_INTEGER free{};
  constexpr ULONGLONG kNoRoom = 64 * 1024;
  if (GetDiskFreeSpaceExA(StartDir.c_str(), &free, nullptr, nullptr) && free.QuadPart < kNoRoom) {
    return RowTrouble::DiskFull;
  }
  return RowTrouble::NotReadable;
}

RowTrouble OpenTrouble(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:  // a path pasted with its quotes
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:  // a stick or disc taken out
      return RowTrouble::NotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return RowTrouble::SourceInUse;
    default:
      return RowTrouble::SourceUnreadable;
  }
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH ? std::string(full, length) : path;
}

// A row's new file, made beside its destination and put in place only once
// every row's is made, so that a run given up meanwhile leaves the old set
// whole.
struct PreparedRow {
  bool inEffect = false;  // names no file, or its own destination
  PreparedFile file;
  std::optional<RowTrouble> trouble;  // why it is not, once that is known
};

// The source as the rows before this one leave it, made in order: a teacher
// who picked an applied file gets what an earlier row makes of it.
std::string AsLeftBy(const std::string& source, const std::array<PreparedRow, 5>& rows,
                     std::size_t row) {
  const std::optional<FileIdentity> sourceId = IdentityOf(source, 0);
  std::string left = source;
  for (std::size_t before = 0; before < row; ++before) {
    if (!rows[before].file.Ready()) continue;
    const std::string destination = PathInFolder(StartDir, kApplyRows[before].destination);
    const std::optional<FileIdentity> destinationId = IdentityOf(destination, 0);
    const bool same = sourceId || destinationId
                          ? sourceId == destinationId
                          : lstrcmpiA(FullPath(source).c_str(), FullPath(destination).c_str()) == 0;
    if (same) left = rows[before].file.Path();
  }
  return left;
}

// Makes the row's new file beside its destination; false when the row keeps
// its old file (a source that cannot be read, a full disk), its trouble said.
bool PrepareRow(const EffectSet& set, std::size_t index, bool inOrder,
                std::array<PreparedRow, 5>& rows) {
  const ApplyRow& row = kApplyRows[index];
  PreparedRow& prepared = rows[index];
  const std::string_view field = set[row.source].View();
  if (field.empty()) return prepared.inEffect = true;
  std::string source = RowFilePath(CurrentSet, row.source);
  const std::string destination = PathInFolder(StartDir, row.destination);
  if (source.size() > kMaxPathBytes || destination.size() > kMaxPathBytes) {
    prepared.trouble = RowTrouble::NameTooLong;
    return false;
  }
  if (inOrder) source = AsLeftBy(source, rows, index);
  std::optional<FileIdentity> sourceId = IdentityOf(source, GENERIC_READ);
  if (!sourceId) {
    prepared.trouble = OpenTrouble(GetLastError());
    return false;
  }
  if (sourceId == IdentityOf(destination, 0)) return prepared.inEffect = true;
  bool filling = false;
  DWORD fillError = ERROR_SUCCESS;
  prepared.file = PrepareFileWith(destination, [&](const std::string& path) {
    filling = true;
    if (WriteDrillFile(source, path, row.media)) return true;
    fillError = GetLastError();
    return false;
  });
  if (prepared.file.Ready()) return true;
  // No file of ours could even be made beside the destination.
  prepared.trouble = filling ? FillTrouble(fillError) : RowTrouble::FolderNotWritable;
  return false;
}

// A read-only copy of a read-only source would otherwise refuse every later
// replace: the attribute is lifted for the replace and given back when it
// fails.
bool PutInPlace(PreparedFile& file, const std::string& destination) {
  const DWORD attributes = GetFileAttributesA(destination.c_str());
  const bool readOnly =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) {
    SetFileAttributesA(destination.c_str(),
                       attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  if (file.Commit()) return true;
  if (readOnly) SetFileAttributesA(destination.c_str(), attributes);
  return false;
}

// Windows drops a name's trailing dots and blanks, and ignores case.
bool NamesFixedFile(std::string_view name, std::string_view fixed) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return std::equal(name.begin(), name.end(), fixed.begin(), fixed.end(), [](char a, char b) {
    return a == b || (a >= 'A' && a <= 'Z' && a - 'A' + 'a' == b);
  });
}

// Two rows written at once on a nearly full disk could each leave the other
// without room where one after the other both fit.
bool RoomForRowsSideBySide() {
  ULARGE_INTEGER free{};
  return GetDiskFreeSpaceExA(StartDir.c_str(), &free, nullptr, nullptr) &&
         free.QuadPart >= kRoomForSideBySide;
}

// Rows are made side by side, with room to spare, unless a source bears one
// of the fixed names (a teacher who picked an applied file): it then gets
// what the rows before it wrote, as when they are made in order. No file is
// opened for this, so that a source on a server out of reach is waited for
// once.
bool RowsStandApart(const EffectSet& set) {
  if (!RoomForRowsSideBySide()) return false;
  for (const ApplyRow& row : kApplyRows) {
    const std::string_view field = set[row.source].View();
    const std::string_view name = field.substr(FolderPart(field).size());
    for (const ApplyRow& written : kApplyRows) {
      if (NamesFixedFile(name, written.destination)) return false;
    }
  }
  return true;
}

}  // namespace

bool ApplyCurrentSet() {
  const std::optional<ApplyOutcome> outcome =
      ApplyCurrentSetBy(std::chrono::steady_clock::now() + kDrillFolderWait);
  return outcome && outcome->empty();
}

ApplyOutcome ApplyCurrentSetTelling() {
  std::optional<ApplyOutcome> outcome =
      ApplyCurrentSetBy(std::chrono::steady_clock::now() + kDrillFolderWait);
  return outcome ? *outcome : FolderBusyOutcome();
}

// Another apply held the folder all along: no row was touched.
ApplyOutcome FolderBusyOutcome() {
  const EffectSet& set = SetAt(CurrentSet);
  ApplyOutcome untouched;
  for (const ApplyRow& row : kApplyRows) {
    if (set[row.source].View().empty()) continue;
    untouched.push_back(
        {row.source, std::string(set[row.source].View()), row.destination, RowTrouble::FolderBusy});
  }
  return untouched;
}

std::optional<ApplyOutcome> ApplyCurrentSetBy(std::chrono::steady_clock::time_point deadline,
                                              const std::function<bool()>& mayPutInPlace) {
  const FolderLock lock(StartDir, deadline);
  if (lock.Busy()) return std::nullopt;
  return ApplyCurrentSetHeld(mayPutInPlace);
}

std::optional<ApplyOutcome> ApplyCurrentSetHeld(const std::function<bool()>& mayPutInPlace) {
  const EffectSet& set = SetAt(CurrentSet);
  const bool apart = RowsStandApart(set);
  std::array<PreparedRow, 5> rows;
  ApplyRows(
      kApplyRows.size(),
      [&](std::size_t turn) {
        const std::size_t index = apart ? kSoundsFirst[turn] : turn;
        // A row that throws keeps its old file for a reason nobody knows.
        rows[index].trouble = RowTrouble::Unknown;
        const bool made = PrepareRow(set, index, !apart, rows);
        if (made) rows[index].trouble.reset();
        return made;
      },
      apart);
  if (mayPutInPlace && !mayPutInPlace()) return std::nullopt;
  std::vector<std::size_t> again;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const std::string destination = PathInFolder(StartDir, kApplyRows[index].destination);
    if (rows[index].inEffect) continue;
    if (!rows[index].file.Ready()) {
      again.push_back(index);
    } else if (!PutInPlace(rows[index].file, destination)) {
      rows[index].trouble = RowTrouble::DestinationInUse;
    }
  }
  // A row with no room beside the old files may find it now that they are
  // gone, as when each is replaced in turn.
  for (std::size_t index : again) {
    const std::string destination = PathInFolder(StartDir, kApplyRows[index].destination);
    rows[index].trouble.reset();
    if (!ApplyRows(
            1, [&](std::size_t) { return PrepareRow(set, index, false, rows); }, false)) {
      if (!rows[index].trouble) rows[index].trouble = RowTrouble::Unknown;
    } else if (!rows[index].inEffect && !PutInPlace(rows[index].file, destination)) {
      rows[index].trouble = RowTrouble::DestinationInUse;
    }
  }
  ApplyOutcome outcome;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].trouble) continue;
    const Field field = kApplyRows[i].source;
    outcome.push_back(
        {field, std::string(set[field].View()), kApplyRows[i].destination, *rows[i].trouble});
  }
  return outcome;
}

}  // namespace efx
