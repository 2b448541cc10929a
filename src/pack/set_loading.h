// Packs room: every load of a teacher's set file, plain or packed, comes here.
#pragma once
// Loading what a teacher names as her set file: a set file, or a pack of one
// with its pictures and sounds. Every load (the load button, a drop, the
// command line, the record, /apply) comes here.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "system/folder_tree.h"

namespace efx {

enum class LoadOutcome {
  Loaded,
  NotOpened,  // SetFileName became "no file"
  TimedOut,   // the same, but the open had not come back in time: it may be there
  NoSetFileInPack,
  SeveralSetFilesInPack,
  DamagedPack,
  NoRoomForPack,  // its files would leave too little of the disk free (LastPackRefusal)
  OversizedPack,  // a file it names is larger than its kind can be (LastPackRefusal)
};

inline bool IsRefusedPack(LoadOutcome outcome) {
  return outcome == LoadOutcome::NoSetFileInPack || outcome == LoadOutcome::SeveralSetFilesInPack ||
         outcome == LoadOutcome::DamagedPack || outcome == LoadOutcome::NoRoomForPack ||
         outcome == LoadOutcome::OversizedPack;
}

// Loads what SetFileName names, within openLimit when given (as
// LoadSetFileWithin), else as LoadSetFile. A pack (a name ending in ".zip")
// is unpacked into a per-user folder of its own, one per pack (see
// pack_folders.h), held until another set file or pack is loaded; SetFileName
// keeps the pack's name. A
// refused pack leaves no file behind and the table as it was, and SetFileName
// becomes "no file" as for a file that cannot be opened. SetFileFolder
// follows every load.
LoadOutcome LoadSetOrPack(std::optional<std::chrono::milliseconds> openLimit = std::nullopt);

// LoadSetOrPack of name in two steps, for a load that may be walked away
// from: Run, on any thread, reads and unpacks, touching nothing of the
// process-wide state (an IoError is thrown there); Take, on the window's
// thread once Run has ended, makes it the loaded file as LoadSetOrPack does,
// SetFileName becoming name (or "no file") and GetLastError the open's. A
// load never taken changes nothing; a pack's folder stays for its next open.
class SetLoad {
 public:
  SetLoad(std::string name, std::optional<std::chrono::milliseconds> openLimit);
  ~SetLoad();
  SetLoad(const SetLoad&) = delete;
  SetLoad& operator=(const SetLoad&) = delete;
  const std::string& Name() const { return name_; }
  void Run();
  LoadOutcome Take();

 private:
  struct Result;
  std::string name_;
  std::optional<std::chrono::milliseconds> openLimit_;
  std::unique_ptr<Result> result_;
};

// The same for a run with no window that applies set n alone: a pack gives
// only that set's files, into a temporary folder that lasts as long as
// `folder`.
LoadOutcome LoadSetOrPackForSet(int n, std::chrono::milliseconds openLimit,
                                std::optional<TemporaryFolder>& folder);

}  // namespace efx
