#include "system/folder_lock.h"

#include <windows.h>

#include "system/ansi_path.h"

namespace efx {
namespace {

constexpr DWORD kRetryMs = 50;

// The lock's handle, or none: busy says whether another held it throughout.
HANDLE TakeLock(const std::string& path, std::chrono::steady_clock::time_point deadline,
                const std::atomic<bool>* givenUp, bool& busy) {
  for (;;) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    // A lock being let go refuses access as a folder nobody may write to does;
    // only its file tells them apart.
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                      (error == ERROR_ACCESS_DENIED &&
                       GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES);
    if (!held) return INVALID_HANDLE_VALUE;
    if (std::chrono::steady_clock::now() >= deadline || (givenUp && *givenUp)) {
      busy = true;
      return INVALID_HANDLE_VALUE;
    }
    Sleep(kRetryMs);
  }
}

}  // namespace

FolderLock::FolderLock(const std::string& folder, std::chrono::steady_clock::time_point deadline,
                       const std::atomic<bool>* givenUp)
    : file_(TakeLock(PathInFolder(folder, kFolderLockName), deadline, givenUp, busy_)) {}

}  // namespace efx
