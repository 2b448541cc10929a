#include "startup/startup.h"

#include <windows.h>

#include <chrono>

#include "model/effect_set.h"
#include "model/set_file.h"
#include "startup/last_file_record.h"
#include "system/ansi_path.h"

namespace efx {
namespace {

// A recorded set file on a server out of reach would keep the window from
// appearing for the network's time-out.
constexpr std::chrono::milliseconds kRecordedFileOpenLimit{2000};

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

}  // namespace

void StartUp() {
  CurrentSet = 1;
  SetFileName.clear();
  ResetAllSets();
  StartDir = WithTrailingBackslash(CurrentDirectory());
  SetFileName = ReadLastFileRecord();
  LoadSetFileWithin(kRecordedFileOpenLimit);
}

}  // namespace efx
