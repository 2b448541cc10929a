#pragma once
// The frames of an MPEG audio layer III stream, as far as turning it into a
// wave file needs them. OS-free.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>

namespace efx {

struct Mp3Header {
  int sampleRate;
  int channels;
  int bitrateKbps;
  int samplesPerFrame;
  std::size_t frameBytes;
  // From the frame's start: where an encoder's "Xing" or "Info" tag sits, right
  // after the side information; encoders put it there with or without a CRC.
  std::size_t infoTagAt;
};

// The frame header at the start of bytes; nothing when it is none.
std::optional<Mp3Header> ParseMp3Header(std::string_view bytes);

// Where a chain of frames of one stream begins at or after from: a header
// followed by frames - 1 more, each where the one before ends, or by the end
// of data; npos when none does.
std::size_t FindFrameChain(std::string_view data, std::size_t from, int frames);

// A frame that the next one follows.
inline std::size_t FindFirstFrame(std::string_view data, std::size_t from) {
  return FindFrameChain(data, from, 2);
}

// The frames in data, counted across anything between them (a tag, a second
// file's start where two were joined); those before stop was requested.
std::uint64_t CountFrames(std::string_view data, std::stop_token stop = {});

// The soundless first frame some encoders write ("Xing", "Info"). With the
// encoder's own extension it gives the sound's exact length.
struct Mp3InfoFrame {
  std::optional<std::uint64_t> samples;  // per channel, delay and padding left out
  std::uint32_t leadingSamples = 0;      // decoded ahead of the sound
  std::uint64_t frames = 0;              // claimed to follow; with samples only
};
std::optional<Mp3InfoFrame> ParseInfoFrame(std::string_view frame, const Mp3Header& header);

}  // namespace efx
