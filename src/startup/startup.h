#pragma once
// Start-up (defaults, start folder, last-file record, first load) and what a
// confirmed quit records.
#include <chrono>
#include <optional>
#include <string>

#include "pack/set_loading.h"
#include "model/start_dir.h"

namespace efx {

// A set file on a server out of reach would keep the window from appearing
// for the network's time-out.
inline constexpr std::chrono::milliseconds kStartFileOpenLimit{2000};

// What every start does first: CurrentSet 1, no SetFileName, the defaults,
// StartDir from the working directory.
void StartWithDefaults();

// Defaults, start directory, then the first load: of namedFile when the
// command line named one (empty: a name that could not be had, "no file"),
// else of the file the last-file record names. teacher.ini is read only in
// the second case. Either may be a pack. With a named file StartDir is the
// folder of efxtune.exe (the working folder when that has no ANSI spelling).
// A file whose open timed out, or a recorded one found nowhere, stays the
// recorded one (KeepUnopenedRecord).
LoadOutcome StartUp(const std::optional<std::string>& namedFile = std::nullopt);

// Whether the last StartUp was named a file but took the working folder for
// StartDir, as efxtune.exe's folder has no ANSI spelling: the window says so.
bool StartFolderFellBack();

// The recorded set file that the last start found nowhere (a USB stick not
// put in), kept for the quit's record as one whose open timed out; empty when
// it was found, could not be read for another reason, was named on the
// command line, or the record named none.
std::string MissingRecordedFile();

// StartUp in two parts, for a window that opens a pack only once it shows:
// the first gives the name of the file to load (SetFileName is that name,
// the table the defaults), the second loads it.
std::string PrepareStart(const std::optional<std::string>& namedFile);
LoadOutcome OpenStartFile(const std::string& name);
// The second part once more in two: the load made (SetLoad of the name with
// kStartFileOpenLimit) and run, then taken here.
LoadOutcome TakeStartFile(SetLoad& load);
// A start's load walked away from: as one whose open did not come back, the
// table stays the defaults and the file stays the recorded one.
void LeaveStartFile(const std::string& name);

// The set file named on the command line, as the file dialogs give a name:
// a full path (a relative one belongs to the working directory) in the ANSI
// code page, its short form where the code page cannot spell it; empty when
// neither can be had.
std::string CommandLineFileName(const std::wstring& name);

}  // namespace efx
