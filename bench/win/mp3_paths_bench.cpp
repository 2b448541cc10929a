// One MP3 written as a wave file by the audio compression manager and by
// Media Foundation: seconds (median of RUNS) and the samples each wrote per
// channel, against the length the encoder's tag gives.
// Usage: mp3_paths_bench SOURCE.mp3 DEST_FOLDER [RUNS] (Windows paths)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "media/media_foundation_decoder.h"
#include "media/wave_writer.h"
#include "seconds.h"

namespace {

// Per channel, from the wave's own header.
long long Samples(const std::string& wave) {
  HANDLE file = CreateFileA(wave.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  unsigned char header[44] = {};
  DWORD got = 0;
  ReadFile(file, header, sizeof header, &got, nullptr);
  CloseHandle(file);
  const unsigned blockAlign = header[32] | header[33] << 8;
  const unsigned long data = header[40] | header[41] << 8 | header[42] << 16 |
                             static_cast<unsigned long>(header[43]) << 24;
  return got == sizeof header && blockAlign ? static_cast<long long>(data / blockAlign) : -1;
}

template <typename Write>
void Measure(const char* name, const std::string& dest, int runs, Write write) {
  std::vector<double> times;
  bool written = true;
  for (int run = 0; run < runs; ++run) times.push_back(Seconds([&] { written &= write(dest); }));
  std::sort(times.begin(), times.end());
  std::printf("%s: %.3f s, %lld samples%s\n", name, times[times.size() / 2], Samples(dest),
              written ? "" : " (failed)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: mp3_paths_bench SOURCE.mp3 DEST_FOLDER [RUNS]\n");
    return 2;
  }
  const std::string source = argv[1], folder = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  Measure("acm", folder + "\\acm.wav", runs,
          [&](const std::string& dest) { return efx::WriteWaveFromMp3(source, dest); });
  Measure("media foundation", folder + "\\mf.wav", runs,
          [&](const std::string& dest) { return efx::WriteWaveByMediaFoundation(source, dest); });
  return 0;
}
