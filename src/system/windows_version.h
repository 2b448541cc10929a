#pragma once
// The version of Windows as it is. GetVersionEx tells a program whose
// manifest names no later Windows that it runs on Windows 8.
#include <windows.h>

namespace efx {

struct WindowsVersion {
  DWORD major = 0;
  DWORD minor = 0;
};

WindowsVersion RealWindowsVersion();

}  // namespace efx
