/*
 * Finds and measures MPEG layer III frames without decoding their sound. ParseMp3Header turns four
 * bytes into the stream's parameters and the frame's length, and the chain search uses that length
 * to tell a real header from data that merely looks like one. CountFrames steps by the same
 * lengths and searches again where no whole frame follows. ParseInfoFrame takes an already parsed
 * header to locate the encoder's tag and work out the sound's length.
 */
#include "media/mp3_frames.h"

#include <array>

namespace efx {
namespace {

// Values of the header's two-bit version field; 1 is reserved and ParseMp3Header refuses it.
enum Version { kMpeg25 = 0, kMpeg2 = 2, kMpeg1 = 3 };
constexpr int kLayer3 = 1;

constexpr std::array<int, 15> kMpeg1Kbps = {0,   32,  40,  48,  56,  64,  80, 96,
                                            112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 15> kMpeg2Kbps = {0,  8,  16, 24,  32,  40,  48, 56,
                                            64, 80, 96, 112, 128, 144, 160};
constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};

// Every standard decoder's synthesis lags the stream by this much.
constexpr std::uint32_t kDecoderDelay = 529;
constexpr std::size_t kInfoExtensionBytes = 24;  // encoder name .. delay and padding

unsigned Byte(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

std::uint32_t BigEndian(std::string_view text, std::size_t at) {
  return Byte(text, at) << 24 | Byte(text, at + 1) << 16 | Byte(text, at + 2) << 8 |
         Byte(text, at + 3);
}

// The bitrate is left out because it may change from frame to frame in a variable-rate stream.
bool SameStream(const Mp3Header& a, const Mp3Header& b) {
  return a.sampleRate == b.sampleRate && a.samplesPerFrame == b.samplesPerFrame;
}

// Encoders that write the delay and padding after the Xing fields.
bool KnownEncoder(std::string_view name) {
  return name.starts_with("LAME") || name.starts_with("Lavc") || name.starts_with("Lavf");
}

}  // namespace

std::optional<Mp3Header> ParseMp3Header(std::string_view bytes) {
  if (bytes.size() < 4 || Byte(bytes, 0) != 0xFF || (Byte(bytes, 1) & 0xE0) != 0xE0) return {};
  const unsigned version = (Byte(bytes, 1) >> 3) & 3, layer = (Byte(bytes, 1) >> 1) & 3;
  const unsigned bitrateIndex = Byte(bytes, 2) >> 4, rateIndex = (Byte(bytes, 2) >> 2) & 3;
  // Bitrate index 0 is free format, whose frame length the header does not tell. Index 15 and rate
  // index 3 would read past the tables below.
  if (version == 1 || layer != kLayer3 || bitrateIndex == 0 || bitrateIndex == 15 ||
      rateIndex == 3) {
    return {};
  }
  const bool mpeg1 = version == kMpeg1, mono = (Byte(bytes, 3) >> 6) == 3;
  Mp3Header header{};
  header.sampleRate = kMpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == kMpeg2 ? 1 : 2);
  header.channels = mono ? 1 : 2;
  header.bitrateKbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex];
  header.samplesPerFrame = mpeg1 ? 1152 : 576;
  const std::size_t padding = (Byte(bytes, 2) >> 1) & 1;
  // The division rounds down and the padding bit adds a byte: 1152 / 8 * 128 * 1000 / 44100 gives
  // 417, or 418 with padding.
  header.frameBytes = static_cast<std::size_t>(header.samplesPerFrame / 8) * header.bitrateKbps *
                          1000 / header.sampleRate +
                      padding;
  const std::size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  header.infoTagAt = 4 + sideInfo;
  return header;
}

namespace {

// How many frames of one stream follow each other from at, up to wanted; a
// frame that ends exactly at the end of data completes the chain.
int ChainLength(std::string_view data, std::size_t at, int wanted) {
  std::optional<Mp3Header> first = ParseMp3Header(data.substr(at));
  int length = 0;
  for (std::optional<Mp3Header> header = first; header && length < wanted;) {
    const std::size_t next = at + header->frameBytes;
    // A frame that is cut off does not count. Leaving here also keeps at within data, since substr
    // throws beyond its end.
    if (next > data.size()) return length;
    ++length;
    if (next == data.size()) return wanted;
    at = next;
    header = ParseMp3Header(data.substr(at));
    if (header && !SameStream(*first, *header)) return length;
  }
  return length;
}

}  // namespace

std::size_t FindFrameChain(std::string_view data, std::size_t from, int frames) {
  for (std::size_t at = from; at + 4 <= data.size(); ++at) {
    if (ChainLength(data, at, frames) == frames) return at;
  }
  return std::string_view::npos;
}

std::uint64_t CountFrames(std::string_view data, std::stop_token stop) {
  std::uint64_t count = 0;
  std::size_t at = FindFirstFrame(data, 0);
  while (at != std::string_view::npos && !stop.stop_requested()) {
    std::optional<Mp3Header> header = ParseMp3Header(data.substr(at));
    // While in step, one header right where the last frame ended is enough; a chain is asked for
    // again only after a miss.
    if (header && at + header->frameBytes <= data.size()) {
      ++count;
      at += header->frameBytes;
    } else {
      at = FindFirstFrame(data, at + 1);
    }
  }
  return count;
}

std::optional<Mp3InfoFrame> ParseInfoFrame(std::string_view frame, const Mp3Header& header) {
  std::size_t at = header.infoTagAt;
  if (frame.size() < at + 8) return {};
  std::string_view tag = frame.substr(at, 4);
  if (tag != "Xing" && tag != "Info") return {};
  const std::uint32_t flags = BigEndian(frame, at + 4);
  at += 8;
  std::optional<std::uint32_t> frames;
  if (flags & 1) {
    // The tag alone identifies the frame, so one cut short here still gives a result, only without
    // a length.
    if (frame.size() < at + 4) return Mp3InfoFrame{};
    frames = BigEndian(frame, at);
    at += 4;
  }
  // Skips the optional fields that the flags announce: with all four set and the tag at 36, the
  // extension starts at 36 + 8 + 4 + 4 + 100 + 4 = 156.
  at += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
  Mp3InfoFrame info;
  if (!frames || frame.size() < at + kInfoExtensionBytes || !KnownEncoder(frame.substr(at, 4))) {
    return info;
  }
  // Two 12-bit numbers share three bytes: 24 03 E8 (hex) gives a delay of 576 and a padding of
  // 1000.
  const std::uint32_t packed =
      Byte(frame, at + 21) << 16 | Byte(frame, at + 22) << 8 | Byte(frame, at + 23);
  const std::uint32_t delay = packed >> 12, padding = packed & 0xFFF;
  const std::uint64_t coded = std::uint64_t{*frames} * header.samplesPerFrame;
  // Keeps the unsigned subtraction from wrapping. With that delay and padding, 100 frames of 1152
  // leave 115200 - 576 - 1000 = 113624 samples.
  if (coded <= std::uint64_t{delay} + padding) return info;
  info.samples = coded - delay - padding;
  info.frames = *frames;
  info.leadingSamples = delay + kDecoderDelay;
  return info;
}

}  // namespace efx
