/*
 * Writes a wave file whose length is known only at the end. The constructor puts down a header
 * with a data length of zero, Append adds sound and counts its bytes, and Finish writes the header
 * again over the first with the true length before keeping the file.
 */
#include "media/wave_file.h"

#include <limits>

namespace efx {
namespace {

constexpr std::uint32_t kWaveHeaderBytes = 44;
constexpr std::uint32_t kBytesPerSample = 2;
constexpr std::uint64_t kMaxDataBytes =
    std::numeric_limits<std::uint32_t>::max() - kWaveHeaderBytes;

void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string WaveHeader(PcmFormat format, std::uint32_t dataBytes) {
  const std::uint32_t blockAlign = format.channels * kBytesPerSample;
  std::string header = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 1000 bytes of sound give 1036.
  PutLE(header, kWaveHeaderBytes - 8 + dataBytes, 4);
  header += "WAVEfmt ";
  PutLE(header, 16, 4);
  PutLE(header, 1, 2);  // PCM
  PutLE(header, format.channels, 2);
  PutLE(header, format.sampleRate, 4);
  PutLE(header, format.sampleRate * blockAlign, 4);
  PutLE(header, blockAlign, 2);
  PutLE(header, kBytesPerSample * 8, 2);
  header += "data";
  PutLE(header, dataBytes, 4);
  return header;
}

}  // namespace

WaveFile::WaveFile(const std::string& path, PcmFormat format)
    : file_(path),
      format_(format),
      started_(file_.IsOpen() && file_.Append(WaveHeader(format, 0))) {}

std::uint32_t WaveFile::BlockAlign() const {
  return kBytesPerSample * format_.channels;
}

bool WaveFile::Append(std::string_view pcm) {
  // Counted before the write, so once the limit is passed every later call fails too.
  dataBytes_ += pcm.size();
  return dataBytes_ <= kMaxDataBytes && file_.Append(pcm);
}

bool WaveFile::Finish() {
  if (!started_ || dataBytes_ == 0) return false;
  // Fits 32 bits as long as every Append returned true.
  const auto dataBytes = static_cast<std::uint32_t>(dataBytes_);
  return file_.WriteAt(0, WaveHeader(format_, dataBytes)) && file_.Keep();
}

}  // namespace efx
