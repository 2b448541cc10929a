#pragma once
// "/apply N [FILE]": a set applied into the working directory with no window
// and no message box, for logon scripts and shortcuts; the exit code tells
// the outcome (what a batch file reads from %ERRORLEVEL%).
#include "startup/command_line.h"

namespace efx {

inline constexpr int kExitAllApplied = 0;
inline constexpr int kExitPartlyApplied = 1;  // some row kept its old file
inline constexpr int kExitNothingDone = 2;

// Loads FILE, or the set file recorded in teacher.ini, and applies the set
// as the apply button does; teacher.ini is never written.
int ApplyFromCommandLine(const ApplyCommand& command);

}  // namespace efx
