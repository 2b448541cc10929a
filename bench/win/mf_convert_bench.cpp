// One sound written as a wave file by Media Foundation, again and again:
// seconds per conversion (median of RUNS) alone, with an unrelated thread
// started meanwhile, and with an unrelated thread-pool item submitted
// meanwhile (both live on for seconds, as the loader's and the thread pool's
// idle workers do on Windows). A conversion that fails fails the benchmark.
// Usage: mf_convert_bench SOURCE DEST_FOLDER [RUNS] (Windows paths)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/media_foundation_decoder.h"
#include "seconds.h"

namespace {

constexpr DWORD kOtherLivesMs = 3000;
// Wine's idle thread-pool workers end after 5 s: each run starts a new one.
constexpr DWORD kBetweenRunsMs = 6000;

DWORD WINAPI Idle(void*) {
  Sleep(kOtherLivesMs);
  return 0;
}

void CALLBACK IdleItem(PTP_CALLBACK_INSTANCE, void*) {
  Sleep(10);
}

using StartOther = void (*)();

DWORD WINAPI StartAfterAMoment(void* start) {
  Sleep(5);
  reinterpret_cast<StartOther>(start)();
  return 0;
}

// Started a few milliseconds into the conversion, from another thread, as
// the window's other work would start it.
HANDLE StartSoon(StartOther start) {
  return CreateThread(nullptr, 0, StartAfterAMoment, reinterpret_cast<void*>(start), 0, nullptr);
}

template <typename Meanwhile>
bool Measure(const char* name, const std::string& source, const std::string& dest, int runs,
             Meanwhile meanwhile) {
  std::vector<double> times;
  bool written = true;
  for (int run = 0; run < runs; ++run) {
    HANDLE starter = nullptr;
    times.push_back(Seconds([&] {
      starter = meanwhile();
      written &= efx::WriteWaveByMediaFoundation(source, dest);
    }));
    if (starter) {
      WaitForSingleObject(starter, INFINITE);
      CloseHandle(starter);
      Sleep(kBetweenRunsMs);  // the other thread ends before the next run
    }
  }
  std::sort(times.begin(), times.end());
  std::printf("%s: median %.3f s, min %.3f s, max %.3f s%s\n", name, times[times.size() / 2],
              times.front(), times.back(), written ? "" : " (FAILED)");
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: mf_convert_bench SOURCE DEST_FOLDER [RUNS]\n");
    return 2;
  }
  const std::string source = argv[1], dest = std::string(argv[2]) + "\\mf.wav";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  bool ok = Measure("alone", source, dest, runs, [] { return HANDLE{nullptr}; });
  ok &= Measure("with a thread started meanwhile", source, dest, runs, [] {
    return StartSoon([] { CloseHandle(CreateThread(nullptr, 0, Idle, nullptr, 0, nullptr)); });
  });
  ok &= Measure("with a thread-pool item submitted meanwhile", source, dest, runs, [] {
    return StartSoon([] { TrySubmitThreadpoolCallback(IdleItem, nullptr, nullptr); });
  });
  return ok ? 0 : 1;
}
