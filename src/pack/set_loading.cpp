// Packs room: a set file or a pack opened and taken into the table.
#include "pack/set_loading.h"

#include <windows.h>

#include <memory>
#include <string>

#include "model/effect_set.h"
#include "model/field_file.h"
#include "pack/pack_folders.h"
#include "pack/pack_open.h"
#include "setfile/set_file.h"
#include "setfile/unicode_set_file.h"
#include "system/file_handle.h"
#include "system/ansi_path.h"
#include "system/timed_open.h"

namespace efx {
namespace {

constexpr std::size_t kMaxNameBytes = 259;

// A pack is read at offsets: only a file on a disk will do.
HANDLE OpenPack(const std::string& name, std::optional<std::chrono::milliseconds> limit) {
  if (name.size() > kMaxNameBytes) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE file = limit ? OpenExistingWithin(name, GENERIC_READ, FILE_SHARE_READ, *limit)
                      : CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

LoadOutcome OutcomeOf(PackRefusal refusal) {
  switch (refusal) {
    case PackRefusal::None:
      return LoadOutcome::Loaded;
    case PackRefusal::NoSetFile:
      return LoadOutcome::NoSetFileInPack;
    case PackRefusal::SeveralSetFiles:
      return LoadOutcome::SeveralSetFilesInPack;
    case PackRefusal::NoRoom:
      return LoadOutcome::NoRoomForPack;
    case PackRefusal::TooLarge:
      return LoadOutcome::OversizedPack;
    case PackRefusal::Damaged:
      break;
  }
  return LoadOutcome::DamagedPack;
}

// The pack SetFileName names, open; when it is not, SetFileName becomes
// "no file" and `failure` says why.
HANDLE OpenNamedPack(std::optional<std::chrono::milliseconds> limit, LoadOutcome& failure) {
  HANDLE pack = OpenPack(SetFileName, limit);
  if (pack == INVALID_HANDLE_VALUE) {
    failure = GetLastError() == ERROR_TIMEOUT ? LoadOutcome::TimedOut : LoadOutcome::NotOpened;
    SetFileName = kNoFile;
  }
  return pack;
}

// Unpacks into folder and takes the pack's table; the folder is the caller's
// to remove on a refusal.
LoadOutcome UnpackFrom(HANDLE pack, const std::string& folder, std::optional<int> onlySet,
                       UnpackedFiles* files) {
  auto table = std::make_unique<SetTableArray>();
  std::string setFolder;
  const LoadOutcome outcome =
      OutcomeOf(UnpackSetFile(pack, folder, onlySet, *table, setFolder, files));
  if (outcome != LoadOutcome::Loaded) {
    SetFileName = kNoFile;
    return outcome;
  }
  SetTable = *table;
  // Saved as a set file, a field the code page cannot spell stays whole.
  LoadedSetFileText = SaysWhatCodePage932CannotSpell(SetTable)
                          ? SetFileText{SetFileEncoding::Utf8, true}
                          : SetFileText{};
  CurrentSet = 1;
  PackFields = std::make_unique<SetTableArray>(SetTable);
  PackTopFolder = WithTrailingBackslash(folder);
  SetFileFolder = PackTopFolder + setFolder;
  return outcome;
}

// The folder the window's table was last unpacked into, held for as long as
// the table may name its files.
PackFolder packInUse;

LoadOutcome UnpackForWindow(std::optional<std::chrono::milliseconds> limit) {
  LoadOutcome outcome = LoadOutcome::NotOpened;
  FileHandle pack(OpenNamedPack(limit, outcome));
  if (!pack.IsOpen()) return outcome;
  PackFolder folder = PackFolder::For(PackIdentityOf(pack.Get()), SetFileName);
  if (folder.Path().empty()) {
    SetFileName = kNoFile;
    return LoadOutcome::NotOpened;
  }
  try {
    outcome = UnpackFrom(pack.Get(), folder.Path(), std::nullopt, &folder.Files());
  } catch (...) {
    folder.Discard();
    throw;
  }
  if (outcome != LoadOutcome::Loaded) {
    folder.Discard();
    return outcome;
  }
  folder.Keep();
  packInUse = std::move(folder);
  return outcome;
}

LoadOutcome LoadPlain(std::optional<std::chrono::milliseconds> limit) {
  const SetFileOpen opened = limit ? LoadSetFileWithin(*limit)
                                   : (LoadSetFile() ? SetFileOpen::Read : SetFileOpen::NotOpened);
  if (opened == SetFileOpen::TimedOut) return LoadOutcome::TimedOut;
  if (opened == SetFileOpen::NotOpened) return LoadOutcome::NotOpened;
  SetFileFolder = FolderOfSetFile(SetFileName);
  PackTopFolder.clear();
  PackFields.reset();
  return LoadOutcome::Loaded;
}

}  // namespace

LoadOutcome LoadSetOrPack(std::optional<std::chrono::milliseconds> openLimit) {
  if (IsPackName(SetFileName)) return UnpackForWindow(openLimit);
  const LoadOutcome outcome = LoadPlain(openLimit);
  if (outcome == LoadOutcome::Loaded) packInUse = PackFolder();
  return outcome;
}

LoadOutcome LoadSetOrPackForSet(int n, std::chrono::milliseconds openLimit,
                                std::optional<TemporaryFolder>& folder) {
  if (!IsPackName(SetFileName)) return LoadPlain(openLimit);
  LoadOutcome outcome = LoadOutcome::NotOpened;
  FileHandle pack(OpenNamedPack(openLimit, outcome));
  if (!pack.IsOpen()) return outcome;
  folder = TemporaryFolder::Make();
  if (!folder) {
    SetFileName = kNoFile;
    return LoadOutcome::NotOpened;
  }
  outcome = UnpackFrom(pack.Get(), folder->Path(), n, nullptr);
  if (outcome != LoadOutcome::Loaded) folder.reset();
  return outcome;
}

}  // namespace efx
