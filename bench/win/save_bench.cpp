// SaveSetFile of a full table (every field 255 bytes), again and again over
// the same file: the median seconds of one save.
// Usage: save_bench FOLDER [SAVES] (a Windows path). bench/durability_bench.sh
// runs it beside the same program built from older code.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "seconds.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: save_bench FOLDER [SAVES]\n");
    return 2;
  }
  const std::string target = std::string(argv[1]) + "\\bench.nam";
  const int saves = argc > 2 ? std::atoi(argv[2]) : 50;
  for (int n = 0; n <= 20; ++n) {
    for (int f = 0; f < 6; ++f) {
      efx::SetAt(n).fields[static_cast<std::size_t>(f)].Assign(std::string(255, 'a' + f));
    }
  }
  std::vector<double> times;
  for (int i = 0; i < saves; ++i) {
    times.push_back(Seconds([&] { efx::SaveSetFile(target); }));
    if (efx::SetFileName != target) return 1;
  }
  std::sort(times.begin(), times.end());
  std::printf("%.6f\n", times[times.size() / 2]);
  return 0;
}
