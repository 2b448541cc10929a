#pragma once
// An open that is not waited for longer than a limit: a file on a server out
// of reach can block its open for the network's time-out.
#include <windows.h>

#include <chrono>
#include <string>

namespace efx {

// CreateFileA(name, access, share, OPEN_EXISTING) in a thread of its own,
// waited for up to limit. An open that has not come back by then gives
// INVALID_HANDLE_VALUE with the last error ERROR_TIMEOUT; the handle it gives
// later is closed at once. An open that failed sets the open's own last error.
HANDLE OpenExistingWithin(const std::string& name, DWORD access, DWORD share,
                          std::chrono::milliseconds limit);

}  // namespace efx
