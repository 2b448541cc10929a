#pragma once
// Room on a disk for what the program writes of others' (a pack's files).
#include <cstdint>
#include <optional>
#include <string>

namespace efx {

// What must stay free on a disk of `total` bytes for Windows to keep working
// (its updates, its page file, the teacher's own saves): 1 GiB, or a tenth of
// a disk of less than 10 GiB.
std::uint64_t ReserveOnDisk(std::uint64_t total);

struct DiskRoom {
  std::uint64_t free = 0;     // what the user may write there now
  std::uint64_t reserve = 0;  // what must stay free (ReserveOnDisk)
  // Whether `bytes` more can be written and still leave the reserve free.
  bool Fits(std::uint64_t bytes) const { return free >= reserve && free - reserve >= bytes; }
};

// The room on folder's disk; nothing when the disk does not say.
std::optional<DiskRoom> RoomOnDisk(const std::string& folder);

// Whether two folders lie on one volume, by its root (a drive, or the folder
// a volume is mounted on); false when either does not say.
bool OnSameDisk(const std::string& a, const std::string& b);

}  // namespace efx
