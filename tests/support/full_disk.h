#pragma once
// A disk that is really full: the small scratch disk that scripts/test.sh
// mounts, filled by a file named "filler" in the given folder.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/scratch_folder.h"
#include "system/ansi_path.h"

namespace efx::test {

// Fills the folder's disk until a write fails with a full disk, leaving
// `sparePages` pages of 4 KiB free.
inline void FillDiskLeaving(const std::string& folder, int sparePages = 0) {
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
