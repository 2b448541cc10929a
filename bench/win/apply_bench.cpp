// ApplyCurrentSet of five files: the time of one apply, in seconds.
// Usage: apply_bench SOURCE_FOLDER START_FOLDER [held] (Windows paths); the
// sources are SOURCE_FOLDER\0.bin .. 4.bin. With "held", START_FOLDER\maru1.wav
// is held open without sharing throughout, as a drill playing it does.
// bench/apply_bench.sh sets it against cp.
#include <windows.h>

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

double TimedApply() {
  return Seconds(efx::ApplyCurrentSet);
}

HANDLE HoldOpen(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const bool held = argc == 4 && std::string(argv[3]) == "held";
  if (argc != 3 && !held) {
    std::printf("usage: apply_bench SOURCE_FOLDER START_FOLDER [held]\n");
    return 2;
  }
  const std::string sources = argv[1];
  efx::StartDir = std::string(argv[2]) + "\\";
  efx::CurrentSet = 1;
  int row = 0;
  for (efx::Field field : kSources) {
    efx::SetAt(1)[field].Assign(sources + "\\" + std::to_string(row++) + ".bin");
  }
  HANDLE holder = held ? HoldOpen(efx::StartDir + "maru1.wav") : INVALID_HANDLE_VALUE;
  if (held && holder == INVALID_HANDLE_VALUE) return 1;
  std::printf("%.4f\n", TimedApply());
  if (held) CloseHandle(holder);
  return 0;
}
