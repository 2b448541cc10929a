#include "startup/startup.h"

#include <windows.h>

#include <chrono>

#include "model/effect_set.h"
#include "model/set_file.h"
#include "startup/last_file_record.h"
#include "system/ansi_path.h"
#include "system/wide_path.h"

namespace efx {
namespace {

// A set file on a server out of reach would keep the window from appearing
// for the network's time-out.
constexpr std::chrono::milliseconds kStartFileOpenLimit{2000};

// Asks for the size first, so a directory of any length comes back whole.
std::string CurrentDirectory() {
  std::string directory;
  DWORD needed = GetCurrentDirectoryA(0, nullptr);
  while (needed > directory.size()) {
    directory.resize(needed);
    needed = GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
  }
  directory.resize(needed);
  return directory;
}

std::wstring FullPath(const std::wstring& name) {
  std::wstring full;
  DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  while (needed > full.size()) {
    full.resize(needed);
    needed = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  full.resize(needed);
  return full;
}

}  // namespace

void StartWithDefaults() {
  CurrentSet = 1;
  SetFileName.clear();
  ResetAllSets();
  StartDir = WithTrailingBackslash(CurrentDirectory());
}

LoadOutcome StartUp(const std::optional<std::string>& namedFile) {
  StartWithDefaults();
  SetFileName = namedFile ? *namedFile : ReadLastFileRecord();
  return LoadSetOrPack(kStartFileOpenLimit);
}

std::string CommandLineFileName(const std::wstring& name) {
  const std::wstring full = name.empty() ? name : FullPath(name);
  if (full.empty()) return {};
  return SpelledAnsiPath(full).value_or(std::string());
}

}  // namespace efx
