#pragma once
// The one way helper threads start, so that a test can make every start fail
// as a fragmented address space does. OS-free.
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace efx {

// Set by tests only: every StartThread then throws as std::thread does when
// no thread can be made.
inline std::atomic<bool> threadStartsFail{false};

// A new thread running body; std::system_error (or std::bad_alloc) when none
// can be had.
template <class Body>
std::thread StartThread(Body&& body) {
  if (threadStartsFail) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(std::forward<Body>(body));
}

}  // namespace efx
