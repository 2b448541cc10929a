#pragma once
// A set put into effect: its five files copied into the drill's folder.
#include <chrono>
#include <functional>
#include <optional>

#include "model/apply_outcome.h"
#include "model/field_file.h"

namespace efx {

// Copies the five files of set CurrentSet into StartDir under the fixed names
// the drill program reads. True when every row that names a file has it in
// effect.
bool ApplyCurrentSet();

// How long the window's apply waits for another's into the same folder: as
// long as a logon's /apply may take in all.
inline constexpr std::chrono::seconds kDrillFolderWait{30};

// Applies the current set holding StartDir against every other efxtune's
// apply on any PC meanwhile, so that the folder always holds one whole set.
// Every row's new file is made beside its destination first; then, unless
// mayPutInPlace says no, they are put in place. The rows that kept their old
// file, and why; nothing (and nothing done) when another held the folder
// until deadline, or mayPutInPlace said no.
std::optional<ApplyOutcome> ApplyCurrentSetBy(std::chrono::steady_clock::time_point deadline,
                                              const std::function<bool()>& mayPutInPlace = nullptr);

// The window's apply: within kDrillFolderWait, naming each row that kept its
// old file and why.
ApplyOutcome ApplyCurrentSetTelling();

// ApplyCurrentSetBy once its caller holds StartDir (a FolderLock of its own,
// had where its wait may be walked away from).
std::optional<ApplyOutcome> ApplyCurrentSetHeld(
    const std::function<bool()>& mayPutInPlace = nullptr);

// What ApplyCurrentSetTelling names when another apply held the folder
// throughout: each row that names a file, none of them touched.
ApplyOutcome FolderBusyOutcome();

}  // namespace efx
