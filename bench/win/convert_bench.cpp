// ApplyCurrentSet of five files, some of which are turned into bitmaps and
// wave files: the time of one apply in seconds and the process's peak working
// set and peak private bytes in MiB, Wine's own share included; the seconds
// of processor time all its threads took (a figure that a busy machine
// changes less than the time, and that shows the second core at work); then whether
// every row is in effect ("applied", exit code 0) or not ("not-applied", exit
// code 1), so that a row refused or cut short never passes for a fast one.
// With "rows", each row is applied alone instead, one after the other in
// this process, and its seconds are printed in place of the apply's.
// Usage: convert_bench SOURCE_FOLDER START_FOLDER [rows] (Windows paths); the
// sources are SOURCE_FOLDER\0.src .. 4.src. bench/convert_bench.sh sets
// pictures and sounds as teachers have them against the same rows ready as
// BMP and WAV.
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

double ProcessorSeconds() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  const auto ticks = [](FILETIME t) {
    return (ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  };
  return double(ticks(kernel) + ticks(user)) / 1e7;
}

// Set 1 names the sources of the rows in only (all when only < 0).
void NameSources(const std::string& folder, int only) {
  int row = 0;
  for (efx::Field field : kSources) {
    const bool named = only < 0 || only == row;
    efx::SetAt(1)[field].Assign(named ? folder + "\\" + std::to_string(row) + ".src" : "");
    ++row;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool byRow = argc == 4 && std::string(argv[3]) == "rows";
  if (argc != 3 && !byRow) {
    std::printf("usage: convert_bench SOURCE_FOLDER START_FOLDER [rows]\n");
    return 2;
  }
  const std::string sources = argv[1];
  efx::StartDir = std::string(argv[2]) + "\\";
  efx::CurrentSet = 1;
  bool applied = true;
  std::string seconds;
  for (int row = byRow ? 0 : -1; row < (byRow ? 5 : 0); ++row) {
    NameSources(sources, row);
    const double taken = Seconds([&] { applied = efx::ApplyCurrentSet() && applied; });
    if (!seconds.empty()) seconds += ' ';
    seconds += std::to_string(taken);
  }
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf("%s %.1f %.1f %.2f %s\n", seconds.c_str(), MiB(memory.PeakWorkingSetSize),
              MiB(memory.PeakPagefileUsage), ProcessorSeconds(),
              applied ? "applied" : "not-applied");
  return applied ? 0 : 1;
}
