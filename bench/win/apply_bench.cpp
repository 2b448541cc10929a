// ApplyCurrentSet of five files: the time of one apply, in seconds.
// Usage: apply_bench SOURCE_FOLDER START_FOLDER (Windows paths); the sources
// are SOURCE_FOLDER\0.bin .. 4.bin. bench/apply_bench.sh sets it against cp.
#include <windows.h>

#include <cstdio>
#include <string>

#include "seconds.h"
#include "model/apply_set.h"
#include "model/effect_set.h"
#include "startup/startup.h"

namespace {

constexpr efx::Field kSources[] = {efx::Field::CorrectImage, efx::Field::CorrectSound,
                                   efx::Field::WrongImage, efx::Field::WrongSound,
                                   efx::Field::NormalImage};

double TimedApply() {
  return Seconds(efx::ApplyCurrentSet);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: apply_bench SOURCE_FOLDER START_FOLDER\n");
    return 2;
  }
  const std::string sources = argv[1];
  efx::StartDir = std::string(argv[2]) + "\\";
  efx::CurrentSet = 1;
  int row = 0;
  for (efx::Field field : kSources) {
    efx::SetAt(1)[field].Assign(sources + "\\" + std::to_string(row++) + ".bin");
  }
  std::printf("%.4f\n", TimedApply());
  return 0;
}
