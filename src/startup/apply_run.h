#pragma once
// "/apply N [FILE]": a set applied into the working directory with no window
// and no message box, for logon scripts and shortcuts; the exit code tells
// the outcome (what a batch file reads from %ERRORLEVEL%).
#include <chrono>

#include "startup/command_line.h"

namespace efx {

inline constexpr int kExitAllApplied = 0;
inline constexpr int kExitPartlyApplied = 1;  // some row kept its old file
inline constexpr int kExitNothingDone = 2;

// Forty PCs of a room open one file on one share at once, often at logon,
// when the first look-up of the server (name, connection, sign-in) takes a
// few seconds under that load. Ten seconds leaves room for that and still
// ends well before the network's own time-out (20 s and more) for a server
// out of reach, so a logon waits at most that long.
inline constexpr std::chrono::milliseconds kSetFileOpenLimit{10000};

// Loads FILE, or the set file recorded in teacher.ini, and applies the set
// as the apply button does; teacher.ini is never written.
int ApplyFromCommandLine(const ApplyCommand& command);

}  // namespace efx
