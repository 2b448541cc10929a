#include "media/framework_threads.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace efx {
namespace {

// The framework's threads end within milliseconds of its shutdown; this only
// bounds the end of a process should a kept thread belong to something else.
constexpr DWORD kKeptThreadsEndWithinMs = 250;

bool UnderWine() {
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

std::vector<DWORD> ProcessThreads() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
  return ids;
}

std::mutex keptLock;
std::vector<HANDLE> kept;  // threads that may still be running

bool Ended(HANDLE thread) {
  return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

// Also before the framework starts again: under Wine a start while the last
// shutdown's threads are still ending can hang the new conversion.
void WaitForKeptThreads() {
  std::vector<HANDLE> threads;
  {
    std::lock_guard<std::mutex> hold(keptLock);
    threads = kept;
  }
  const DWORD deadline = GetTickCount() + kKeptThreadsEndWithinMs;
  for (HANDLE thread : threads) {
    const auto left = static_cast<LONG>(deadline - GetTickCount());
    WaitForSingleObject(thread, left > 0 ? static_cast<DWORD>(left) : 0);
  }
}

void Keep(const std::vector<DWORD>& before) {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(WaitForKeptThreads); });
  std::lock_guard<std::mutex> hold(keptLock);
  // Not remove_if: what it leaves past the end may repeat a running thread's
  // handle in place of an ended one's.
  const auto end = std::partition(kept.begin(), kept.end(), [](HANDLE t) { return !Ended(t); });
  std::for_each(end, kept.end(), CloseHandle);
  kept.erase(end, kept.end());
  for (DWORD id : ProcessThreads()) {
    if (std::find(before.begin(), before.end(), id) != before.end()) continue;
    if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id)) kept.push_back(thread);
  }
}

}  // namespace

FrameworkThreads::FrameworkThreads() : underWine_(UnderWine()) {
  if (!underWine_) return;
  WaitForKeptThreads();
  before_ = ProcessThreads();
}

FrameworkThreads::~FrameworkThreads() {
  if (!underWine_) return;
  try {
    Keep(before_);
  } catch (...) {
    // Out of memory: only Wine's end of the process goes unguarded.
  }
}

}  // namespace efx
