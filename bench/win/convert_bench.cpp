// ApplyCurrentSet of five files, some of which are turned into bitmaps and
// wave files: the time of one apply in seconds and the process's peak working
// set and peak private bytes in MiB, Wine's own share included.
// Usage: convert_bench SOURCE_FOLDER START_FOLDER (Windows paths); the sources
// are SOURCE_FOLDER\0.src .. 4.src. bench/convert_bench.sh sets pictures and
// sounds as teachers have them against the same rows ready as BMP and WAV.
#define PSAPI_VERSION 2
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "model/apply_set.h"
#include "model/effect_set.h"
#include "model/start_dir.h"
#include "seconds.h"

namespace {

constexpr efx::Field kSources[] = {efx::Field::CorrectImage, efx::Field::CorrectSound,
                                   efx::Field::WrongImage, efx::Field::WrongSound,
                                   efx::Field::NormalImage};

double MiB(SIZE_T bytes) {
  return double(bytes) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: convert_bench SOURCE_FOLDER START_FOLDER\n");
    return 2;
  }
  const std::string sources = argv[1];
  efx::StartDir = std::string(argv[2]) + "\\";
  efx::CurrentSet = 1;
  int row = 0;
  for (efx::Field field : kSources) {
    efx::SetAt(1)[field].Assign(sources + "\\" + std::to_string(row++) + ".src");
  }
  double seconds = Seconds(efx::ApplyCurrentSet);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf("%.4f %.1f %.1f\n", seconds, MiB(memory.PeakWorkingSetSize),
              MiB(memory.PeakPagefileUsage));
  return 0;
}
