#pragma once
// A Unix symbolic link to a folder, which Wine shows as a junction is shown
// on Windows (Wine 8 makes none of its own: CreateSymbolicLinkW does
// nothing). Made by the Linux ln on the Linux side of two Z: paths.
#include <windows.h>

#include <string>

#include "support/ansi_wide.h"

namespace efx::test {

// A Z: path on the Linux side. Wine passes the command line to a Linux
// program split at spaces, quotes and all: the path must have none.
inline std::wstring UnixPath(const std::string& ansi) {
  std::wstring path = Wide(ansi).substr(2);
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

// Starts a Linux program, as Wine starts one: its handle cannot be waited
// for, so the caller watches for what it does.
inline void StartUnix(const wchar_t* program, std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// Whether the path is there (or not) within 10 s.
inline bool WaitForPath(const std::string& path, bool there) {
  for (int tries = 0; tries < 1000; ++tries) {
    if ((GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) == there) return true;
    Sleep(10);
  }
  return false;
}

// True when link is there afterwards.
inline bool PlantUnixLink(const std::string& link, const std::string& target) {
  StartUnix(L"Z:\\bin\\ln", L"ln -s " + UnixPath(target) + L" " + UnixPath(link));
  return WaitForPath(link, true);
}

// The link alone, which no Win32 call under Wine removes without what it
// leads to.
inline void RemoveUnixLink(const std::string& link) {
  StartUnix(L"Z:\\bin\\rm", L"rm -f " + UnixPath(link));
  WaitForPath(link, false);
}

}  // namespace efx::test
