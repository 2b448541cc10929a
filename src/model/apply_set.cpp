#include "model/apply_set.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "media/drill_file.h"
#include "model/apply_rows.h"
#include "model/effect_set.h"
#include "model/start_dir.h"
#include "system/ansi_path.h"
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

// The copy is made beside the destination and put in its place only when
// whole, so a full disk or a destination in use keeps the old file. The
// temporary name (9 bytes) is no longer than any fixed name, so it stays
// within the destination's 200 bytes. A read-only copy of a read-only source
// would otherwise refuse every later replace: the attribute is lifted for the
// replace and given back when it fails.
std::optional<RowTrouble> ReplaceWithCopy(const std::string& source, const std::string& destination,
                                          DrillMedia media) {
  const DWORD attributes = GetFileAttributesA(destination.c_str());
  const bool readOnly =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  bool filling = false;
  DWORD fillError = ERROR_SUCCESS;
  const auto fill = [&](const std::string& path) {
    filling = true;
    if (!WriteDrillFile(source, path, media)) {
      fillError = GetLastError();
      return false;
    }
    if (readOnly) {
      SetFileAttributesA(destination.c_str(),
                         attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
    return true;
  };
  const ReplaceOutcome outcome = ReplaceFileWith(destination, fill);
  if (outcome == ReplaceOutcome::Replaced) return std::nullopt;
  if (readOnly) SetFileAttributesA(destination.c_str(), attributes);
  if (outcome == ReplaceOutcome::Refused) return RowTrouble::DestinationInUse;
  // No file of ours could even be made beside the destination.
  if (!filling) return RowTrouble::FolderNotWritable;
  return FillTrouble(fillError);
}

// Why the row's file is not in effect, if it is not: a row that names none
// is, and so is a source that is the destination itself. A destination in use
// keeps its old content.
std::optional<RowTrouble> ApplyRowOf(const EffectSet& set, const ApplyRow& row) {
  const std::string_view field = set[row.source].View();
  if (field.empty()) return std::nullopt;
  const std::string source = FieldFilePath(field);
  const std::string destination = PathInFolder(StartDir, row.destination);
  if (source.size() > kMaxPathBytes || destination.size() > kMaxPathBytes) {
    return RowTrouble::NameTooLong;
  }
  std::optional<FileIdentity> sourceId = IdentityOf(source, GENERIC_READ);
  if (!sourceId) return OpenTrouble(GetLastError());
  if (sourceId == IdentityOf(destination, 0)) return std::nullopt;
  return ReplaceWithCopy(source, destination, row.media);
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

ApplyOutcome ApplyCurrentSetTelling() {
  const EffectSet& set = SetAt(CurrentSet);
  const bool apart = RowsStandApart(set);
  std::array<std::optional<RowTrouble>, kApplyRows.size()> troubles{};
  ApplyRows(
      kApplyRows.size(),
      [&](std::size_t turn) {
        const std::size_t index = apart ? kSoundsFirst[turn] : turn;
        // A row that throws keeps its old file for a reason nobody knows.
        troubles[index] = RowTrouble::Unknown;
        troubles[index] = ApplyRowOf(set, kApplyRows[index]);
        return !troubles[index];
      },
      apart);
  ApplyOutcome outcome;
  for (std::size_t i = 0; i < kApplyRows.size(); ++i) {
    if (troubles[i]) {
      const Field field = kApplyRows[i].source;
      outcome.push_back(
          {field, std::string(set[field].View()), kApplyRows[i].destination, *troubles[i]});
    }
  }
  return outcome;
}

bool ApplyCurrentSet() {
  return ApplyCurrentSetTelling().empty();
}

}  // namespace efx
