#pragma once
// A disk that is really full: the small scratch disk that scripts/test.sh
// mounts, filled by a file named "filler" in the given folder. No other disk
// is ever filled: a test that needs one fails, naming it, when it is missing.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

#include "support/scratch_folder.h"
#include "system/ansi_path.h"

namespace efx::test {

inline constexpr char kNoSmallDisk[] =
    "EFX_SMALL_DISK is not set: it names the 64 KiB disk that scripts/test.sh mounts, the only "
    "disk this test may fill";

// EFX_SMALL_DISK, or nothing when it is missing or empty (an empty base would
// put a ScratchFolder in the build tree, on the real disk).
inline const char* SmallDisk() {
  const char* disk = std::getenv("EFX_SMALL_DISK");
  return disk != nullptr && *disk != '\0' ? disk : nullptr;
}

// Fills the folder's disk until a write fails with a full disk, leaving
// `sparePages` pages of 4 KiB free. A folder off the small disk, or on any
// disk larger than a few pages, is refused before anything is written.
inline void FillDiskLeaving(const std::string& folder, int sparePages = 0) {
  const char* disk = SmallDisk();
  ASSERT_NE(disk, nullptr) << kNoSmallDisk;
  ASSERT_EQ(folder.compare(0, std::string(disk).size(), disk), 0)
      << folder << " is not on the small disk " << disk;
  ULARGE_INTEGER total{};
  ASSERT_TRUE(GetDiskFreeSpaceExA(folder.c_str(), nullptr, &total, nullptr)) << folder;
  ASSERT_LE(total.QuadPart, 1024u * 1024u) << disk << " is no small disk";
  const std::string spare = PathInFolder(folder, "spare");
  WriteBytes(spare, std::string(static_cast<std::size_t>(sparePages) * 4096, 's'));
  HANDLE filler = CreateFileA(PathInFolder(folder, "filler").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(filler, INVALID_HANDLE_VALUE);
  std::string block(4096, 'f');
  DWORD written = 0;
  while (WriteFile(filler, block.data(), 4096, &written, nullptr) && written > 0) {
  }
  DWORD error = GetLastError();
  CloseHandle(filler);
  DeleteFileA(spare.c_str());
  ASSERT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
}

}  // namespace efx::test
