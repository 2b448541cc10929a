/*
 * Runs CreateFileA on a detached thread, so that a caller waits for it no longer than a limit.
 * Both sides hold one PendingOpen, and its mutex settles which comes first: either the result is
 * stored and the waiting side takes the handle, or the wait is given up and the opening thread
 * closes what it gets. The open's error travels with the handle, because a last error belongs to
 * the thread it was set on.
 */
#include "system/timed_open.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace efx {
namespace {

// Shared by the waiting caller and the opening thread, which may outlive it.
struct PendingOpen {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool givenUp = false;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
};

void Open(const std::shared_ptr<PendingOpen>& pending, const std::string& name, DWORD access,
          DWORD share) {
  HANDLE handle = CreateFileA(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // Read before the lock is taken, as locking may change the last error.
  const DWORD error = GetLastError();
  std::lock_guard<std::mutex> lock(pending->mutex);
  if (pending->givenUp) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return;
  }
  pending->handle = handle;
  pending->error = error;
  pending->done = true;
  pending->finished.notify_one();
}

struct OpenOutcome {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
};

OpenOutcome WaitForOpen(const std::string& name, DWORD access, DWORD share,
                        std::chrono::milliseconds limit) {
  auto pending = std::make_shared<PendingOpen>();
  // The thread gets its own copies of name and of the shared pointer, so both outlast a caller
  // that has returned.
  std::thread(Open, pending, name, access, share).detach();
  std::unique_lock<std::mutex> lock(pending->mutex);
  // The predicate covers an open that finished before this wait began, and a wake-up without
  // cause. The lock is held again on return, so givenUp is set before Open can look at it.
  if (!pending->finished.wait_for(lock, limit, [&pending] { return pending->done; })) {
    pending->givenUp = true;
    return {INVALID_HANDLE_VALUE, ERROR_TIMEOUT};
  }
  return {pending->handle, pending->error};
}

}  // namespace

HANDLE OpenExistingWithin(const std::string& name, DWORD access, DWORD share,
                          std::chrono::milliseconds limit) {
  const OpenOutcome outcome = WaitForOpen(name, access, share, limit);
  // Set once the wait is over: its lock and shared state may touch the
  // thread's last error as they go.
  if (outcome.handle == INVALID_HANDLE_VALUE) SetLastError(outcome.error);
  return outcome.handle;
}

}  // namespace efx
