// The media framework's threads that outlive a conversion are kept, under
// Wine, only while they run: a kept thread that has ended is let go, and one
// still running is never let go early.
#include <windows.h>
#include <gtest/gtest.h>

#include <vector>

#include "media/framework_threads.h"
#include "system/lazy_dll.h"

namespace efx::test {
namespace {

// The handles this process holds, as the system lists every process's.
std::size_t HandleCount() {
  struct Entry {
    ULONG process;
    UCHAR objectType, attributes;
    USHORT handle;
    void* object;
    ULONG grantedAccess;
  };
  struct Table {
    ULONG count;
    Entry entries[1];
  };
  static LazyDllFunction<LONG(WINAPI*)(int, void*, ULONG, ULONG*)> query{
      L"ntdll.dll", "NtQuerySystemInformation"};
  constexpr int kSystemHandleInformation = 16;
  std::vector<char> buffer(1 << 20);
  ULONG needed = 0;
  while (query(kSystemHandleInformation, buffer.data(), ULONG(buffer.size()), &needed) != 0) {
    buffer.resize(buffer.size() * 2);
  }
  const auto* table = reinterpret_cast<const Table*>(buffer.data());
  std::size_t count = 0;
  for (ULONG i = 0; i < table->count; ++i) {
    if (table->entries[i].process == GetCurrentProcessId()) ++count;
  }
  return count;
}

DWORD WINAPI WaitForGo(void* go) {
  return WaitForSingleObject(go, INFINITE);
}

HANDLE StartWaitingFor(HANDLE go) {
  HANDLE thread = CreateThread(nullptr, 0, WaitForGo, go, 0, nullptr);
  EXPECT_NE(thread, nullptr);
  return thread;
}

// Threads that ended lie between two that still run, in whatever order the
// process's threads are listed: letting go of the ended ones must neither
// keep one of them nor close a running one's handle.
TEST(FrameworkThreadsTest, KeptThreadsAreLetGoOnlyOnceTheyHaveEnded) {
  { FrameworkThreads settle; }
  const std::size_t before = HandleCount();
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE goFirst = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<HANDLE> running, first;
  {
    FrameworkThreads conversion;
    running.push_back(StartWaitingFor(go));
    for (int n = 0; n < 8; ++n) first.push_back(StartWaitingFor(goFirst));
    running.push_back(StartWaitingFor(go));
  }
  SetEvent(goFirst);
  for (HANDLE thread : first) EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  { FrameworkThreads next; }  // lets go of the eight; the two still run
  SetEvent(go);
  for (HANDLE thread : running) EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  for (HANDLE handle : running) CloseHandle(handle);
  for (HANDLE handle : first) CloseHandle(handle);
  CloseHandle(go);
  CloseHandle(goFirst);
  { FrameworkThreads last; }  // lets go of the two
  EXPECT_EQ(HandleCount(), before);
}

}  // namespace
}  // namespace efx::test
