#include "system/disk_space.h"

#include <windows.h>

#include <algorithm>

namespace efx {
namespace {

constexpr std::uint64_t kMostReserve = std::uint64_t{1} << 30;

// The root of the volume that holds the path: a drive, or the folder a
// volume is mounted on.
std::string VolumeRootOf(const std::string& folder) {
  char root[MAX_PATH];
  return GetVolumePathNameA(folder.c_str(), root, MAX_PATH) ? std::string(root) : std::string();
}

}  // namespace

std::uint64_t ReserveOnDisk(std::uint64_t total) {
  return std::min(kMostReserve, total / 10);
}

std::optional<DiskRoom> RoomOnDisk(const std::string& folder) {
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExA(folder.c_str(), &available, &total, nullptr)) return std::nullopt;
  return DiskRoom{available.QuadPart, ReserveOnDisk(total.QuadPart)};
}

bool OnSameDisk(const std::string& a, const std::string& b) {
  const std::string first = VolumeRootOf(a);
  return !first.empty() && lstrcmpiA(first.c_str(), VolumeRootOf(b).c_str()) == 0;
}

}  // namespace efx
