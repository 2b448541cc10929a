#include "system/disk_space.h"

#include <windows.h>

#include <algorithm>

namespace efx {

bool LeavesRoomFor(const std::string& folder, std::uint64_t bytes) {
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExA(folder.c_str(), &available, &total, nullptr)) return false;
  const std::uint64_t kept = std::max<std::uint64_t>(std::uint64_t{1} << 30, total.QuadPart / 10);
  return available.QuadPart >= kept && available.QuadPart - kept >= bytes;
}

}  // namespace efx
