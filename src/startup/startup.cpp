#include "startup/startup.h"

#include <windows.h>

#include "model/effect_set.h"
#include "model/set_file.h"
#include "startup/last_file_record.h"

namespace efx {
namespace {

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

// By character, not byte: the trail byte of a double-byte character can be 0x5C.
bool EndsInBackslash(const std::string& path) {
  if (path.empty()) return false;
  const char* end = path.c_str() + path.size();
  const char* last = CharPrevA(path.c_str(), end);
  return last + 1 == end && *last == '\\';
}

std::string WithBackslash(std::string path) {
  if (!EndsInBackslash(path)) path += '\\';
  return path;
}

}  // namespace

void StartUp() {
  CurrentSet = 1;
  SetFileName.clear();
  ResetAllSets();
  StartDir = WithBackslash(CurrentDirectory());
  SetFileName = ReadLastFileRecord();
  LoadSetFile();
}

}  // namespace efx
