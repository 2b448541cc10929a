#pragma once
// The disk out of reach that scripts/wine-env.sh mounts (tests/fuse/
// blocking_fs.c): a look-up of share\NAME, or a read of held\NAME\FILE (one
// of the test media files), waits, in the calling thread only, until the test
// releases NAME. Tests find it through EFX_BLOCKING_DISK.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/scratch_folder.h"

namespace efx::test {

struct BlockingDiskState {
  int waiting = -1;  // look-ups in share waiting now
  int opened = -1;   // opens of files in share so far
  int closed = -1;   // and closes
  int reading = -1;  // reads of held files waiting now
};

class BlockingDisk {
 public:
  BlockingDisk() {
    const char* root = std::getenv("EFX_BLOCKING_DISK");
    if (root) root_ = root;
  }

  const std::string& Root() const { return root_; }
  // A fresh name in the share, for this test only: a released name stays so.
  std::string NewBlockedName() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->name()) + "." + std::to_string(GetCurrentProcessId()) + "." +
           std::to_string(GetTickCount64()) + ".nam";
  }
  std::string Blocked(const std::string& name) const { return root_ + "\\share\\" + name; }
  // The test media file, found at once; its reads wait until name is released.
  std::string Held(const std::string& name, const std::string& mediaFile) const {
    return root_ + "\\held\\" + name + "\\" + mediaFile;
  }
  // A set file of two lines ("served", "served.bmp") that opens at once.
  std::string Ready() const { return root_ + "\\ready.nam"; }

  // Every look-up of share\name goes on, now and later.
  void Release(const std::string& name) const {
    GetFileAttributesA((root_ + "\\release." + name).c_str());
  }

  BlockingDiskState State() const {
    BlockingDiskState state;
    std::sscanf(ReadBytes(root_ + "\\state").c_str(), "waiting=%d opened=%d closed=%d reading=%d",
                &state.waiting, &state.opened, &state.closed, &state.reading);
    return state;
  }

  // Polls every 20 ms for up to 10 s.
  static bool WaitUntil(const std::function<bool()>& condition) {
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < 10000; Sleep(20)) {
      if (condition()) return true;
    }
    return condition();
  }

 private:
  std::string root_;
};

}  // namespace efx::test
