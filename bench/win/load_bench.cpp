// LoadSetFile of a real 1 GiB file without a CR: time and peak working set.
// Usage: load_bench [folder]; the file is deleted afterwards.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "seconds.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"

namespace {

constexpr DWORD kBlock = 1 << 20;
// 1024 blocks of 1 MiB make the 1073741824 bytes that the speed is worked out from.
constexpr int kBlocks = 1024;

bool WriteHugeFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string block(kBlock, 'x');
  // A lone LF follows every 80 letters, at 80, 161 and so on. The count starts afresh in each
  // block, whose last LF is at 1048544, so the line across two blocks has 31 + 80 letters.
  for (std::size_t i = 80; i < block.size(); i += 81) block[i] = '\n';
  DWORD written = 0;
  bool ok = true;
  for (int n = 0; n < kBlocks && ok; ++n) {
    // A short write, as on a full disk, ends the loop and reports failure; the handle is closed
    // either way.
    ok = WriteFile(file, block.data(), kBlock, &written, nullptr) && written == kBlock;
  }
  CloseHandle(file);
  return ok;
}

double PeakWorkingSetMiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize / 1048576.0;
}

double TimedLoad(const std::string& path) {
  // LoadSetFile takes no argument, so the path has to be in SetFileName before the clock starts.
  efx::SetFileName = path;
  return Seconds(efx::LoadSetFile);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : ".";
  std::string path = folder + "\\load_bench_1gib.nam";
  if (!WriteHugeFile(path)) {
    std::printf("cannot write %s\n", path.c_str());
    return 1;
  }
  // The peak never falls, so the later figure covers the highest of all three loads.
  double peakBefore = PeakWorkingSetMiB();
  for (int run = 1; run <= 3; ++run) {
    double seconds = TimedLoad(path);
    std::printf(
        "run %d: LoadSetFile of 1 GiB without CR: %.3f s (%.2f GB/s), first field %zu bytes\n", run,
        seconds, 1073741824.0 / seconds / 1e9, efx::SetTable[0].fields[0].Size());
  }
  std::printf("peak working set: %.1f MiB before the loads, %.1f MiB after\n", peakBefore,
              PeakWorkingSetMiB());
  DeleteFileA(path.c_str());
  return 0;
}
