#pragma once
// One writer at a time in a folder, seen by every process on this PC and on
// others through a share: a file in the folder opened without sharing, which
// goes when it is closed (by the process's end too).
#include <atomic>
#include <chrono>
#include <string>

#include "system/file_handle.h"

namespace efx {

class FolderLock {
 public:
  // Waits until deadline while another holds the folder, or until givenUp is
  // set (then Busy too). A lock that cannot be made at all (a folder nobody
  // may write to) is not waited for.
  FolderLock(const std::string& folder, std::chrono::steady_clock::time_point deadline,
             const std::atomic<bool>* givenUp = nullptr);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Another held the folder until the deadline, or until the wait was given up.
  bool Busy() const { return busy_; }

 private:
  bool busy_ = false;  // set while file_ is being had
  FileHandle file_;
};

// The lock's file, in the folder it locks.
inline constexpr char kFolderLockName[] = "efxtune.lock";

}  // namespace efx
