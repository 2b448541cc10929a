#pragma once
// Which file a path leads to, whatever its spelling: case, short names,
// another route to the same folder.
#include <windows.h>

#include <optional>
#include <string>

namespace efx {

struct FileIdentity {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// Nothing when the file cannot be opened. No access is asked for, so a file
// held open without sharing is known too.
std::optional<FileIdentity> FileIdentityOf(const std::string& path);

bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace efx
