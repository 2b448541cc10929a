#include "media/wave_writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "media/media_file.h"
#include "media/media_kind.h"
#include "media/mp3_decoder.h"
#include "media/mp3_frames.h"

namespace efx {
namespace {

constexpr std::uint64_t kMaxMp3Bytes = 256u << 20;
constexpr std::uint32_t kWaveHeaderBytes = 44;
constexpr std::size_t kId3v1Bytes = 128;
constexpr std::uint32_t kBytesPerSample = 2;

void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string WaveHeader(const Mp3Header& sound, std::uint32_t dataBytes) {
  const std::uint32_t blockAlign = sound.channels * kBytesPerSample;
  std::string header = "RIFF";
  PutLE(header, kWaveHeaderBytes - 8 + dataBytes, 4);
  header += "WAVEfmt ";
  PutLE(header, 16, 4);
  PutLE(header, 1, 2);  // PCM
  PutLE(header, sound.channels, 2);
  PutLE(header, sound.sampleRate, 4);
  PutLE(header, sound.sampleRate * blockAlign, 4);
  PutLE(header, blockAlign, 2);
  PutLE(header, kBytesPerSample * 8, 2);
  header += "data";
  PutLE(header, dataBytes, 4);
  return header;
}

// The frames of the sound: after any ID3 tags, without the soundless frame
// some encoders put first, up to a trailing ID3v1 tag.
struct Mp3Stream {
  Mp3Header first;
  std::string_view frames;
  Mp3InfoFrame info;
};

std::optional<Mp3Stream> FindStream(std::string_view data) {
  if (data.size() >= kId3v1Bytes && data.substr(data.size() - kId3v1Bytes, 3) == "TAG") {
    data.remove_suffix(kId3v1Bytes);
  }
  const std::size_t start = FindFirstFrame(data, Id3TagSize(data));
  if (start == std::string_view::npos) return std::nullopt;
  Mp3Stream stream{*ParseMp3Header(data.substr(start)), data.substr(start), {}};
  if (auto info = ParseInfoFrame(stream.frames.substr(0, stream.first.frameBytes), stream.first)) {
    stream.info = *info;
    stream.frames.remove_prefix(stream.first.frameBytes);
  }
  return stream;
}

// Decoded samples ahead of the sound and past its end are left out when the
// encoder told where the sound lies.
class PcmOut {
 public:
  PcmOut(OutputFile& file, const Mp3Stream& stream)
      : file_(file), skip_(std::uint64_t{stream.info.leadingSamples} * BlockAlign(stream)) {
    if (stream.info.samples) limit_ = *stream.info.samples * BlockAlign(stream);
  }
  bool Write(std::string_view pcm) {
    const std::size_t skipped =
        static_cast<std::size_t>(std::min<std::uint64_t>(skip_, pcm.size()));
    skip_ -= skipped;
    pcm.remove_prefix(skipped);
    pcm = pcm.substr(
        0, static_cast<std::size_t>(std::min<std::uint64_t>(limit_ - written_, pcm.size())));
    written_ += pcm.size();
    return written_ <= kMaxDataBytes && file_.Append(pcm);
  }
  std::uint64_t Written() const { return written_; }

 private:
  static constexpr std::uint64_t kMaxDataBytes =
      std::numeric_limits<std::uint32_t>::max() - kWaveHeaderBytes;
  static std::uint64_t BlockAlign(const Mp3Stream& stream) {
    return std::uint64_t{kBytesPerSample} * stream.first.channels;
  }
  OutputFile& file_;
  std::uint64_t skip_;
  std::uint64_t limit_ = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t written_ = 0;
};

}  // namespace

bool WriteWaveFrom(const std::string& source, const std::string& destPath) {
  std::optional<std::string> data = ReadWholeFile(source, kMaxMp3Bytes);
  std::optional<Mp3Stream> stream;
  if (data) stream = FindStream(*data);
  if (!stream) return false;
  std::unique_ptr<Mp3Decoder> decoder = Mp3Decoder::Open(stream->first);
  OutputFile file(destPath);
  if (!decoder || !file.IsOpen() || !file.Append(WaveHeader(stream->first, 0))) return false;
  PcmOut pcm(file, *stream);
  if (!decoder->Decode(stream->frames, [&](std::string_view bytes) { return pcm.Write(bytes); }) ||
      pcm.Written() == 0) {
    return false;
  }
  const auto dataBytes = static_cast<std::uint32_t>(pcm.Written());
  return file.WriteAt(0, WaveHeader(stream->first, dataBytes)) && file.Keep();
}

}  // namespace efx
