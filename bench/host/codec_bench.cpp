// Throughput and peak memory of the set-file reader: a 1 GiB input without a
// CR (what "all file(*.*)" may pick) and a normal set file.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "model/set_file_codec.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kHugeBytes = std::size_t{1} << 30;
constexpr int kNormalLoads = 200000;

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Each chunk is made afresh (no 1 GiB block): text with lone LFs, no CR, no 0x1A.
void FillChunk(std::string& chunk, std::size_t index) {
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    chunk[i] = (i + index) % 97 == 0 ? '\n' : static_cast<char>('a' + (i + index) % 26);
  }
}

void BenchHugeWithoutCr() {
  efx::SetTableArray table;
  efx::SetFileReader reader(table);
  std::string chunk(kChunk, '\0');
  long peakBefore = PeakKiB();
  Clock::duration inFeed{};
  for (std::size_t done = 0; done < kHugeBytes; done += kChunk) {
    FillChunk(chunk, done / kChunk);
    auto start = Clock::now();
    reader.Feed(chunk);
    inFeed += Clock::now() - start;
  }
  reader.Finish();
  double s = Seconds(inFeed);
  std::printf(
      "1 GiB without CR, 64 KiB chunks: %.3f s in Feed, %.2f GB/s; peak RSS %ld KiB before, "
      "%ld KiB after; first field %zu bytes\n",
      s, kHugeBytes / s / 1e9, peakBefore, PeakKiB(), table[0].fields[0].Size());
}

void BenchNormalFile() {
  efx::SetTableArray table;
  efx::FillWithDefaults(table);
  table[7].fields[2].Assign("C:\\Program Files\\drill\\sounds\\correct answer fanfare.wav");
  std::string file = efx::EncodeSetFile(table);
  auto start = Clock::now();
  for (int n = 0; n < kNormalLoads; ++n) {
    efx::SetFileReader reader(table);
    reader.Feed(file);
    reader.Finish();
  }
  double s = Seconds(Clock::now() - start);
  std::printf(
      "normal set file (%zu bytes) x %d: %.3f s, %.2f GB/s, %.2f us a file; peak RSS %ld KiB\n",
      file.size(), kNormalLoads, s, file.size() * double(kNormalLoads) / s / 1e9,
      s / kNormalLoads * 1e6, PeakKiB());
}

}  // namespace

int main() {
  BenchHugeWithoutCr();
  BenchNormalFile();
}
