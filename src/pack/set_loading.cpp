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

// Turns a file name into the loaded table, from a plain set file or from a pack unpacked into a
// folder. In SetLoad, Run gathers what it reads in a private Result, so it can work on another
// thread, and Take then puts that into SetTable, SetFileName and the folder variables; Run must
// have ended first. LoadSetOrPackForSet does both at once, with a temporary folder its caller
// holds. packInUse keeps hold of the folder of the pack last taken while the table may name files
// there.
constexpr std::size_t kMaxNameBytes = 259;

// A pack is read at offsets: only a file on a disk will do.
HANDLE OpenPack(const std::string& name, std::optional<std::chrono::milliseconds> limit) {
  if (name.size() > kMaxNameBytes) {
    // Callers learn the reason from GetLastError, so a refusal made before any system call sets
    // one itself.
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
      // Shares the final return with any value that has no case above, so an unforeseen refusal is
      // never taken for a loaded pack.
      break;
  }
  return LoadOutcome::DamagedPack;
}

// The pack named, open; when it is not, `failure` says why.
HANDLE OpenNamedPack(const std::string& name, std::optional<std::chrono::milliseconds> limit,
                     LoadOutcome& failure) {
  HANDLE pack = OpenPack(name, limit);
  if (pack == INVALID_HANDLE_VALUE) {
    failure = GetLastError() == ERROR_TIMEOUT ? LoadOutcome::TimedOut : LoadOutcome::NotOpened;
  }
  return pack;
}

// The folder the window's table was last unpacked into, held for as long as
// the table may name its files.
PackFolder packInUse;

}  // namespace

// What Run leaves for Take. The outcome starts as NotOpened, so an early return in Run needs to
// set it only when it has a more exact reason.
struct SetLoad::Result {
  LoadOutcome outcome = LoadOutcome::NotOpened;
  DWORD error = ERROR_SUCCESS;
  std::unique_ptr<SetTableArray> table;
  SetFileText text;
  std::string setFolder;  // a pack's: below its folder
  PackFolder folder;
  PackRefusalFacts refusal;
};

SetLoad::SetLoad(std::string name, std::optional<std::chrono::milliseconds> openLimit)
    : name_(std::move(name)), openLimit_(openLimit), result_(std::make_unique<Result>()) {}

// Defined here because unique_ptr can destroy a Result only where that type is complete.
SetLoad::~SetLoad() = default;

void SetLoad::Run() {
  Result& r = *result_;
  if (!IsPackName(name_)) {
    const auto limit = openLimit_;
    SetFileRead read = ReadSetFileNamed(name_, [limit](const std::string& name) {
      return limit ? OpenExistingWithin(name, GENERIC_READ, FILE_SHARE_READ, *limit)
                   : OpenSetFile(name);
    });
    r.error = read.error;
    r.outcome = read.opened == SetFileOpen::Read       ? LoadOutcome::Loaded
                : read.opened == SetFileOpen::TimedOut ? LoadOutcome::TimedOut
                                                       : LoadOutcome::NotOpened;
    r.table = std::move(read.table);
    r.text = read.text;
    return;
  }
  FileHandle pack(OpenNamedPack(name_, openLimit_, r.outcome));
  // Read at once, before the folder calls below can change it. The last error belongs to a thread,
  // so Take, perhaps on another one, can pass it on only from this copy.
  r.error = GetLastError();
  if (!pack.IsOpen()) return;
  r.folder = PackFolder::For(PackIdentityOf(pack.Get()), name_);
  // The pack did open, but with no folder to unpack into the outcome stays NotOpened.
  if (r.folder.Path().empty()) return;
  r.table = std::make_unique<SetTableArray>();
  PackRefusal refusal = PackRefusal::Damaged;
  try {
    // nullopt sets no limit to one set, where LoadSetOrPackForSet passes its n. The table filled
    // is the result's own, so a refusal part-way leaves SetTable alone.
    refusal = UnpackSetFile(pack.Get(), r.folder.Path(), std::nullopt, *r.table, r.setFolder,
                            &r.folder.Files(), r.refusal);
  } catch (...) {
    // A throw part-way may leave some files written, so the folder is given up before the error
    // goes on to the caller.
    r.folder.Discard();
    throw;
  }
  r.outcome = OutcomeOf(refusal);
  if (r.outcome != LoadOutcome::Loaded) {
    r.folder.Discard();
    return;
  }
  // Noted once whole, whether or not the window takes it: the folder is
  // reused by the next open of the same pack.
  r.folder.Keep();
}

// Meant for one call per load, since a pack's folder is moved out of the result. After a failed
// load only SetFileName, the last error and, for a refused pack, LastPackRefusal change; the
// table, CurrentSet and the folder variables still belong to the file loaded before.
LoadOutcome SetLoad::Take() {
  Result& r = *result_;
  SetLastError(r.error);
  if (r.outcome != LoadOutcome::Loaded) {
    SetFileName = kNoFile;
    if (IsRefusedPack(r.outcome)) LastPackRefusal = r.refusal;
    // Set again because the assignments above may allocate and so change the last error.
    SetLastError(r.error);
    return r.outcome;
  }
  SetFileName = name_;
  SetTable = *r.table;
  CurrentSet = 1;
  if (!IsPackName(name_)) {
    LoadedSetFileText = r.text;
    SetFileFolder = FolderOfSetFile(SetFileName);
    PackTopFolder.clear();
    PackFields.reset();
    // The last pack's folder is let go only here, once SetTable no longer holds that pack's
    // fields.
    packInUse = PackFolder();
    return r.outcome;
  }
  // Saved as a set file, a field the code page cannot spell stays whole.
  LoadedSetFileText = SaysWhatCodePage932CannotSpell(SetTable)
                          ? SetFileText{SetFileEncoding::Utf8, true}
                          : SetFileText{};
  PackFields = std::make_unique<SetTableArray>(SetTable);
  PackTopFolder = WithTrailingBackslash(r.folder.Path());
  SetFileFolder = PackTopFolder + r.setFolder;
  // Comes after PackTopFolder is built, as the move takes the folder out of the result.
  packInUse = std::move(r.folder);
  return r.outcome;
}

LoadOutcome LoadSetOrPack(std::optional<std::chrono::milliseconds> openLimit) {
  // SetLoad has its own copy of the name, which Take needs when it writes SetFileName.
  SetLoad load(SetFileName, openLimit);
  load.Run();
  return load.Take();
}

LoadOutcome LoadSetOrPackForSet(int n, std::chrono::milliseconds openLimit,
                                std::optional<TemporaryFolder>& folder) {
  if (!IsPackName(SetFileName)) {
    // This call has already filled SetTable and CurrentSet, or made SetFileName "no file", so only
    // the folder variables are left to set here.
    const SetFileOpen opened = LoadSetFileWithin(openLimit);
    if (opened == SetFileOpen::TimedOut) return LoadOutcome::TimedOut;
    if (opened == SetFileOpen::NotOpened) return LoadOutcome::NotOpened;
    SetFileFolder = FolderOfSetFile(SetFileName);
    PackTopFolder.clear();
    PackFields.reset();
    return LoadOutcome::Loaded;
  }
  LoadOutcome outcome = LoadOutcome::NotOpened;
  FileHandle pack(OpenNamedPack(SetFileName, openLimit, outcome));
  if (!pack.IsOpen()) {
    SetFileName = kNoFile;
    return outcome;
  }
  folder = TemporaryFolder::Make();
  if (!folder) {
    SetFileName = kNoFile;
    return LoadOutcome::NotOpened;
  }
  auto table = std::make_unique<SetTableArray>();
  std::string setFolder;
  outcome = OutcomeOf(UnpackSetFile(pack.Get(), folder->Path(), n, *table, setFolder, nullptr));
  if (outcome != LoadOutcome::Loaded) {
    SetFileName = kNoFile;
    // A refusal hands the caller an empty `folder`, and the temporary one ends here.
    folder.reset();
    return outcome;
  }
  SetTable = *table;
  LoadedSetFileText = SaysWhatCodePage932CannotSpell(SetTable)
                          ? SetFileText{SetFileEncoding::Utf8, true}
                          : SetFileText{};
  CurrentSet = 1;
  PackFields = std::make_unique<SetTableArray>(SetTable);
  PackTopFolder = WithTrailingBackslash(folder->Path());
  SetFileFolder = PackTopFolder + setFolder;
  return outcome;
}

}  // namespace efx
