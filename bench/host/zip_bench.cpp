// The zip container on files: packing about 100 MB of photos (stored) and of
// bitmaps and recordings (deflated) against a plain copy of the same files in
// the same run, taking every entry out again, and the peak memory, which must
// not grow with the files. Usage: zip_bench [FOLDER] (default /tmp).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

class PosixSource : public efx::ByteSource {
 public:
  explicit PosixSource(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
    // The seek leaves the descriptor at the end of the file. That does no harm, as ReadAt gives
    // pread its own offset and never uses the descriptor's position.
    size_ = static_cast<std::uint64_t>(lseek(fd_, 0, SEEK_END));
  }
  ~PosixSource() override { close(fd_); }
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    // All or nothing: a read that runs past the end returns fewer bytes and counts as failed.
    return pread(fd_, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  }

 private:
  int fd_;
  std::uint64_t size_;
};

class PosixSink : public efx::ByteSink {
 public:
  // An existing file is emptied first, so later runs can write to the same names without old bytes
  // left behind a shorter file.
  explicit PosixSink(const std::string& path)
      : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
  ~PosixSink() override { close(fd_); }
  bool Write(const void* data, std::size_t size) override {
    return write(fd_, data, size) == static_cast<ssize_t>(size);
  }

 private:
  int fd_;
};

struct Media {
  std::string name;
  efx::ZipMethod method;
};

// Photos and compressed sounds are noise to deflate; bitmaps are stripes; a
// recording is a noisy tone.
void MakeFile(const std::string& path, std::size_t bytes, int kind, std::mt19937& random) {
  PosixSink out(path);
  // Whole chunks of 1 MiB are written, so a size that is no multiple of it would be rounded up;
  // the callers pass whole MiB.
  std::string chunk(1 << 20, '\0');
  for (std::size_t done = 0; done < bytes; done += chunk.size()) {
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      // The position in the whole file, not in the chunk, so that stripes and tone run on unbroken
      // from one chunk to the next.
      const std::size_t at = done + i;
      // Kind 1 gives bands of 900 bytes with the values 0, 40, 80, 120 and 160: byte 900 is 40,
      // byte 4500 is 0 again. Kind 2 changes between 90 and -90 every 100 bytes, plus noise of 0
      // to 8. That sum is unsigned and wraps, but its low byte is still the one wanted, such as
      // -87 for -90 and 3.
      chunk[i] = kind == 0   ? static_cast<char>(random())
                 : kind == 1 ? static_cast<char>(at / 900 % 5 * 40)
                             : static_cast<char>(((at / 2) % 100 < 50 ? 90 : -90) + random() % 9);
    }
    out.Write(chunk.data(), chunk.size());
  }
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  // A prefix rather than a folder of its own: each file made here starts with it, which the
  // removal at the end relies on.
  const std::string folder = std::string(argc > 1 ? argv[1] : "/tmp") + "/efx-zip-bench-";
  // The fixed seed gives the same noise each time, so that results can be compared between starts.
  std::mt19937 random(1);
  std::vector<Media> media;
  std::uint64_t total = 0;
  const auto add = [&](const char* name, std::size_t mib, int kind, efx::ZipMethod method) {
    media.push_back({folder + name, method});
    MakeFile(media.back().name, mib << 20, kind, random);
    total += mib << 20;
  };
  for (int i = 0; i < 8; ++i)
    add(("photo" + std::to_string(i) + ".jpg").c_str(), 8, 0, efx::ZipMethod::Store);
  add("maru1.bmp", 6, 1, efx::ZipMethod::Deflate);
  add("mascot.bmp", 6, 1, efx::ZipMethod::Deflate);
  add("seikai.wav", 12, 2, efx::ZipMethod::Deflate);
  add("voice.m4a", 12, 0, efx::ZipMethod::Store);
  // Taken once the files are made, because the peak never falls: what it gains from here on comes
  // from the copies and the zip.
  const long peakBefore = PeakKiB();

  for (int run = 0; run < 3; ++run) {
    auto start = Clock::now();
    for (const auto& m : media) {
      PosixSource in(m.name);
      PosixSink out(m.name + ".copy");
      std::string chunk(1 << 16, '\0');
      for (std::uint64_t at = 0; at < in.Size(); at += chunk.size()) {
        const std::size_t part = std::min<std::uint64_t>(chunk.size(), in.Size() - at);
        in.ReadAt(at, chunk.data(), part);
        out.Write(chunk.data(), part);
      }
    }
    const double copy = Seconds(Clock::now() - start);

    start = Clock::now();
    {
      // The inner block closes the pack before the clock stops and before it is opened for
      // reading. The writer is declared after the sink it writes to, so it is destroyed first.
      PosixSink sink(folder + "pack.zip");
      efx::ZipWriter zip(sink);
      for (const auto& m : media) {
        PosixSource in(m.name);
        // The entry's name is the path without the prefix: "/tmp/efx-zip-bench-maru1.bmp" goes in
        // as "maru1.bmp".
        if (zip.Add({m.name.substr(folder.size()), false, m.method}, in) != efx::ZipError::None)
          return 1;
      }
      if (zip.Finish() != efx::ZipError::None) return 1;
    }
    const double pack = Seconds(Clock::now() - start);

    start = Clock::now();
    PosixSource packed(folder + "pack.zip");
    efx::ZipReader reader(packed);
    if (reader.Open() != efx::ZipError::None) return 1;
    for (const auto& entry : reader.Entries()) {
      // Each entry overwrites the one before, so unpacking needs disk space for the largest entry
      // only.
      PosixSink out(folder + "out");
      if (reader.Extract(entry, out) != efx::ZipError::None) return 1;
    }
    const double unpack = Seconds(Clock::now() - start);
    std::printf(
        "run %d: %.0f MiB; copy %.3f s, pack %.3f s (%.2f x copy, %.0f MiB zip), "
        "unpack %.3f s\n",
        run, total / 1048576.0, copy, pack, pack / copy, packed.Size() / 1048576.0, unpack);
  }
  std::printf("peak memory: %ld KiB before packing, %ld KiB after\n", peakBefore, PeakKiB());
  std::system(("rm -f " + folder + "*").c_str());
  return 0;
}
