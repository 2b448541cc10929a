#include "media/wave_writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "media/media_file.h"
#include "media/media_foundation_decoder.h"
#include "media/mp3_decoder.h"
#include "media/mp3_frames.h"
#include "media/wave_file.h"

namespace efx {
namespace {

constexpr std::uint64_t kMaxMp3Bytes = 256u << 20;
constexpr std::size_t kId3v1Bytes = 128;

// The frames of the sound: after any ID3 tags, without the soundless frame
// some encoders put first, up to a trailing ID3v1 tag.
struct Mp3Stream {
  Mp3Header first;
  std::string_view frames;
  Mp3InfoFrame info;
};

// The encoder's length holds only for the frames it counted: joined files
// keep every frame.
void TrustLengthIfWhole(Mp3Stream& stream, const std::stop_token& stop) {
  if (stream.info.samples && CountFrames(stream.frames, stop) != stream.info.frames) {
    stream.info.samples.reset();
  }
}

std::optional<Mp3Stream> FindStream(std::string_view data, const std::stop_token& stop) {
  if (data.size() >= kId3v1Bytes && data.substr(data.size() - kId3v1Bytes, 3) == "TAG") {
    data.remove_suffix(kId3v1Bytes);
  }
  const std::size_t start = FindFirstFrame(data, Id3TagSize(data));
  if (start == std::string_view::npos) return std::nullopt;
  Mp3Stream stream{*ParseMp3Header(data.substr(start)), data.substr(start), {}};
  if (auto info = ParseInfoFrame(stream.frames.substr(0, stream.first.frameBytes), stream.first)) {
    stream.info = *info;
    stream.frames.remove_prefix(stream.first.frameBytes);
    TrustLengthIfWhole(stream, stop);
  }
  return stream;
}

// Decoded samples ahead of the sound and past its end are left out when the
// encoder told where the sound lies.
class TrimmedPcm {
 public:
  TrimmedPcm(WaveFile& wave, const Mp3InfoFrame& info)
      : wave_(wave), skip_(std::uint64_t{info.leadingSamples} * wave.BlockAlign()) {
    if (info.samples) limit_ = *info.samples * wave.BlockAlign();
  }
  bool Write(std::string_view pcm) {
    const auto skipped = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, pcm.size()));
    skip_ -= skipped;
    pcm.remove_prefix(skipped);
    const std::uint64_t room = limit_ - wave_.DataBytes();
    return wave_.Append(
        pcm.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(room, pcm.size()))));
  }

 private:
  WaveFile& wave_;
  std::uint64_t skip_;
  std::uint64_t limit_ = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace

bool WriteWaveFromMp3(const std::string& source, const std::string& destPath,
                      std::stop_token stop) {
  std::optional<std::string> data = ReadWholeFile(source, kMaxMp3Bytes, stop);
  std::optional<Mp3Stream> stream;
  if (data) stream = FindStream(*data, stop);
  if (!stream || stop.stop_requested()) return false;
  std::unique_ptr<Mp3Decoder> decoder = Mp3Decoder::Open(stream->first);
  if (!decoder) return false;
  WaveFile wave(destPath, {stream->first.sampleRate, stream->first.channels});
  TrimmedPcm pcm(wave, stream->info);
  return wave.IsOpen() && decoder->Decode(stream->frames, [&](std::string_view bytes) {
    return !stop.stop_requested() && pcm.Write(bytes);
  }) && wave.Finish();
}

bool WriteWaveFrom(const std::string& source, MediaKind kind, const std::string& destPath,
                   std::stop_token stop) {
  if (kind == MediaKind::Mp3) return WriteWaveFromMp3(source, destPath, stop);
  // Wine's parsers can wait for ever on a broken container; none of it would
  // play anyway.
  if (!ContainerFileWhole(source, kind)) return false;
  return WriteWaveByMediaFoundation(source, destPath, stop);
}

}  // namespace efx
