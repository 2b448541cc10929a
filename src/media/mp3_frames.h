#pragma once
// The frames of an MPEG audio layer III stream, as far as turning it into a
// wave file needs them. OS-free.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace efx {

struct Mp3Header {
  int sampleRate;
  int channels;
  int bitrateKbps;
  int samplesPerFrame;
  std::size_t frameBytes;
  std::size_t sideInfoEnd;  // from the frame's start: where its sound data begins
};

// The frame header at the start of bytes; nothing when it is none.
std::optional<Mp3Header> ParseMp3Header(std::string_view bytes);

// Where the stream's first frame begins at or after from: a header that the
// next frame's header follows, or the end of data; npos when none does.
std::size_t FindFirstFrame(std::string_view data, std::size_t from);

// The soundless first frame some encoders write ("Xing", "Info"). With the
// encoder's own extension it gives the sound's exact length.
struct Mp3InfoFrame {
  std::optional<std::uint64_t> samples;  // per channel, delay and padding left out
  std::uint32_t leadingSamples = 0;      // decoded ahead of the sound
};
std::optional<Mp3InfoFrame> ParseInfoFrame(std::string_view frame, const Mp3Header& header);

}  // namespace efx
