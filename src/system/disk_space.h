#pragma once
// Room on a disk for what the program writes of others' (a pack's files).
#include <cstdint>
#include <string>

namespace efx {

// Whether `bytes` more can be written into folder's disk and still leave
// 1 GiB or a tenth of the disk free, whichever is more. False when the disk
// does not say.
bool LeavesRoomFor(const std::string& folder, std::uint64_t bytes);

}  // namespace efx
