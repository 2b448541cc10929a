#pragma once
// How far long work has come, and a cancel asked for: shared between the
// thread that does the work and the window that shows it. OS-free.
#include <atomic>
#include <cstdint>

namespace efx {

struct WorkProgress {
  std::atomic<std::uint64_t> total{0};
  std::atomic<std::uint64_t> done{0};
  std::atomic<bool> cancelled{false};
};

}  // namespace efx
