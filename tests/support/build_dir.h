#pragma once
// The build folder, found at run time as the folder of the running test
// executable (CMake puts it beside efxtune.exe, the tools and test-media).
// A path compiled in would tie every object to its clone's folder, and the
// compiler cache would miss in every other clone.
#ifdef _WIN32
#include <windows.h>

#include "system/ansi_path.h"
#else
#include <unistd.h>
#endif

#include <string>

namespace efx::test {

// Without a trailing separator; a Windows path under Windows.
inline const std::string& BuildDir() {
  static const std::string dir = [] {
    std::string exe(4096, '\0');
#ifdef _WIN32
    exe.resize(GetModuleFileNameA(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
    std::string folder(FolderPart(exe));
#else
    ssize_t size = readlink("/proc/self/exe", exe.data(), exe.size());
    exe.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    std::string folder = exe.substr(0, exe.rfind('/') + 1);
#endif
    if (!folder.empty()) folder.pop_back();
    return folder;
  }();
  return dir;
}

// name ("test-media/x.wav") in the build folder, with the system's separators.
inline std::string InBuildDir(std::string name) {
#ifdef _WIN32
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return BuildDir() + "\\" + name;
#else
  return BuildDir() + "/" + name;
#endif
}

}  // namespace efx::test
