// Throughput and peak memory of the set-file reader, and of the reader of any
// encoding that loading uses: a 1 GiB input without a CR (what "all
// file(*.*)" may pick), a normal set file, and one Notepad saved as UTF-8.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "setfile/set_file_codec.h"
#include "setfile/set_file_encoding.h"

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

template <typename Reader>
void BenchHugeWithoutCr(const char* label) {
  efx::SetTableArray table;
  Reader reader(table);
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
      "%s: 1 GiB without CR, 64 KiB chunks: %.3f s in Feed, %.2f GB/s; peak RSS %ld KiB "
      "before, %ld KiB after; first field %zu bytes\n",
      label, s, kHugeBytes / s / 1e9, peakBefore, PeakKiB(), table[0].fields[0].Size());
}

// 256 MiB of one Japanese line without a CR, "計算練習の正解 " over and over,
// in UTF-8 (with a mark, and without) and in Shift-JIS, read by the reader of
// any encoding.
void BenchHugeJapanese(const char* label, const std::string& mark, const std::string& text) {
  constexpr std::size_t kBytes = std::size_t{256} << 20;
  std::string chunk;
  while (chunk.size() < kChunk) chunk += text;
  chunk.resize(kChunk - kChunk % text.size());
  efx::SetTableArray table;
  efx::SetFileDecoder decoder(table);
  auto start = Clock::now();
  decoder.Feed(mark);
  for (std::size_t done = 0; done < kBytes; done += chunk.size()) decoder.Feed(chunk);
  decoder.Finish();
  double s = Seconds(Clock::now() - start);
  std::printf("%s: 256 MiB of Japanese without CR: %.3f s, %.2f GB/s; taken for %s\n", label, s,
              kBytes / s / 1e9,
              decoder.Encoding() == efx::SetFileEncoding::Ansi ? "Shift-JIS" : "Unicode");
}

template <typename Reader>
void BenchNormalFile(const char* label, const std::string& file) {
  efx::SetTableArray table;
  auto start = Clock::now();
  for (int n = 0; n < kNormalLoads; ++n) {
    Reader reader(table);
    reader.Feed(file);
    reader.Finish();
  }
  double s = Seconds(Clock::now() - start);
  std::printf(
      "%s: set file (%zu bytes) x %d: %.3f s, %.2f GB/s, %.2f us a file; peak RSS %ld KiB\n", label,
      file.size(), kNormalLoads, s, file.size() * double(kNormalLoads) / s / 1e9,
      s / kNormalLoads * 1e6, PeakKiB());
}

std::string NormalFile() {
  efx::SetTableArray table;
  efx::FillWithDefaults(table);
  table[7].fields[2].Assign("C:\\Program Files\\drill\\sounds\\correct answer fanfare.wav");
  return efx::EncodeSetFile(table);
}

// Every field "C:\計算練習\正解の音 NN.wav" in UTF-8, as Notepad saves it.
std::string Utf8File() {
  std::string file;
  for (int line = 0; line < efx::kSetFileLines; ++line) {
    file +=
        "C:\\\xE8\xA8\x88\xE7\xAE\x97\xE7\xB7\xB4\xE7\xBF\x92\\\xE6\xAD\xA3"
        "\xE8\xA7\xA3\xE3\x81\xAE\xE9\x9F\xB3 " +
        std::to_string(line) + ".wav\r\n";
  }
  return file;
}

}  // namespace

int main() {
  BenchHugeWithoutCr<efx::SetFileReader>("plain reader");
  BenchHugeWithoutCr<efx::SetFileDecoder>("any encoding");
  const std::string utf8 =
      "\xE8\xA8\x88\xE7\xAE\x97\xE7\xB7\xB4\xE7\xBF\x92\xE3\x81\xAE\xE6\xAD\xA3\xE8\xA7\xA3 ";
  const std::string shiftJis = "\x8C\x76\x8E\x5A\x97\xFB\x8F\x4B\x82\xCC\x90\xB3\x89\xF0 ";
  BenchHugeJapanese("any encoding, Shift-JIS", "", shiftJis);
  BenchHugeJapanese("any encoding, UTF-8 with mark", "\xEF\xBB\xBF", utf8);
  BenchHugeJapanese("any encoding, UTF-8", "", utf8);
  BenchNormalFile<efx::SetFileReader>("plain reader, normal", NormalFile());
  BenchNormalFile<efx::SetFileDecoder>("any encoding, normal", NormalFile());
  BenchNormalFile<efx::SetFileDecoder>("any encoding, UTF-8", Utf8File());
}
