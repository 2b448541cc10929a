/*
 * Decodes MP3 frames to 16-bit PCM with the codec of Windows' Audio Compression Manager, loaded at
 * run time. Open derives the source and target formats from the first frame, opens a codec stream
 * and prepares one header over two fixed buffers. Decode then has the frames cut into chunks and
 * passes them to Convert, which reuses those buffers for each chunk. Stream owns the handle and
 * the buffers, and its destructor undoes just the steps that Open completed.
 */
#include "media/mp3_decoder.h"

#include <windows.h>
#include <mmreg.h>
#include <msacm.h>

#include <cstring>
#include <new>
#include <vector>

#include "system/app_error.h"
#include "system/lazy_dll.h"

namespace efx {
namespace {

constexpr wchar_t kMsacm32[] = L"msacm32.dll";
constexpr DWORD kChunkBytes = 32 * 1024;
constexpr int kPcmBits = 16;

template <typename Fn>
using Acm = LazyDllFunction<Fn>;

MPEGLAYER3WAVEFORMAT Mp3Format(const Mp3Header& frame) {
  MPEGLAYER3WAVEFORMAT format{};
  format.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  format.wfx.nChannels = static_cast<WORD>(frame.channels);
  format.wfx.nSamplesPerSec = static_cast<DWORD>(frame.sampleRate);
  // Bits to bytes: 128 kbps gives 128 * 1000 / 8 = 16000 bytes a second.
  format.wfx.nAvgBytesPerSec = static_cast<DWORD>(frame.bitrateKbps) * 1000 / 8;
  format.wfx.nBlockAlign = 1;
  format.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  format.wID = MPEGLAYER3_ID_MPEG;
  format.fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
  format.nBlockSize = static_cast<WORD>(frame.frameBytes);
  format.nFramesPerBlock = 1;
  return format;
}

// Keeps the rate and channels of the MP3, so the codec only decodes. Stereo at 44100 Hz gives
// blocks of 2 * 16 / 8 = 4 bytes and 176400 bytes a second.
WAVEFORMATEX PcmFormat(const Mp3Header& frame) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(frame.channels);
  format.nSamplesPerSec = static_cast<DWORD>(frame.sampleRate);
  format.nBlockAlign = static_cast<WORD>(frame.channels * kPcmBits / 8);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.wBitsPerSample = kPcmBits;
  return format;
}

}  // namespace

// One prepared header serves every conversion; the codec is told of each
// chunk's length, never more than was prepared.
struct Mp3Decoder::Stream {
  HACMSTREAM handle = nullptr;
  ACMSTREAMHEADER header{};
  std::vector<BYTE> source;
  std::vector<BYTE> pcm;
  // Set only once the header is prepared, so that a stream given up earlier is closed without
  // unpreparing.
  bool prepared = false;

  ~Stream() {
    static Acm<decltype(&acmStreamUnprepareHeader)> unprepare{kMsacm32, "acmStreamUnprepareHeader"};
    static Acm<decltype(&acmStreamClose)> close{kMsacm32, "acmStreamClose"};
    if (prepared) {
      // Convert leaves the last chunk's length in the header, but unpreparing needs the lengths it
      // was prepared with. It also has to come before the close, while the handle is still valid.
      header.cbSrcLength = static_cast<DWORD>(source.size());
      header.cbDstLength = static_cast<DWORD>(pcm.size());
      unprepare(handle, &header, 0);
    }
    if (handle) close(handle, 0);
  }
};

Mp3Decoder::Mp3Decoder(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
Mp3Decoder::~Mp3Decoder() = default;

std::unique_ptr<Mp3Decoder> Mp3Decoder::Open(const Mp3Header& first) {
  static Acm<decltype(&acmStreamOpen)> open{kMsacm32, "acmStreamOpen"};
  static Acm<decltype(&acmStreamSize)> size{kMsacm32, "acmStreamSize"};
  static Acm<decltype(&acmStreamPrepareHeader)> prepare{kMsacm32, "acmStreamPrepareHeader"};
  try {
    auto stream = std::make_unique<Stream>();
    MPEGLAYER3WAVEFORMAT mp3 = Mp3Format(first);
    WAVEFORMATEX pcm = PcmFormat(first);
    DWORD pcmBytes = 0;
    // The size call asks how much PCM a full chunk can yield, which sets the target buffer. At
    // 16000 bytes a second, 32768 bytes of MP3 are 2.048 seconds, or about 361 KB of 44100 Hz
    // stereo.
    if (open(&stream->handle, nullptr, &mp3.wfx, &pcm, nullptr, 0, 0,
             ACM_STREAMOPENF_NONREALTIME) != 0 ||
        size(stream->handle, kChunkBytes, &pcmBytes, ACM_STREAMSIZEF_SOURCE) != 0) {
      return nullptr;
    }
    stream->source.resize(kChunkBytes);
    // From here on neither buffer may be resized: the prepared header keeps pointers into both.
    stream->pcm.resize(pcmBytes);
    ACMSTREAMHEADER& header = stream->header;
    header.cbStruct = sizeof header;
    header.pbSrc = stream->source.data();
    header.cbSrcLength = kChunkBytes;
    header.pbDst = stream->pcm.data();
    header.cbDstLength = pcmBytes;
    if (prepare(stream->handle, &header, 0) != 0) return nullptr;
    stream->prepared = true;
    return std::unique_ptr<Mp3Decoder>(new Mp3Decoder(std::move(stream)));
  } catch (const AppError&) {
    return nullptr;  // the system has no audio compression manager
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The chunk limit passed on is the size of the source buffer; sink gets the PCM, and Convert's
// empty result reports a codec failure.
bool Mp3Decoder::Decode(std::string_view frames,
                        const std::function<bool(std::string_view)>& sink) {
  const auto convert = [this](std::string_view chunk, ChunkCall call) {
    return Convert(chunk, call);
  };
  return ConvertInChunks(frames, kChunkBytes, convert, sink);
}

std::optional<ChunkResult> Mp3Decoder::Convert(std::string_view chunk, ChunkCall call) {
  static Acm<decltype(&acmStreamConvert)> convert{kMsacm32, "acmStreamConvert"};
  ACMSTREAMHEADER& header = stream_->header;
  // The copy relies on chunk being no longer than kChunkBytes, the size of source.
  std::memcpy(stream_->source.data(), chunk.data(), chunk.size());
  header.cbSrcLength = static_cast<DWORD>(chunk.size());
  header.cbSrcLengthUsed = 0;
  header.cbDstLengthUsed = 0;
  // Aligned has the codec convert whole blocks only, so it may leave the chunk's tail unused. End
  // asks it for what it still holds back.
  const DWORD flags = call == ChunkCall::End       ? ACM_STREAMCONVERTF_END
                      : call == ChunkCall::Aligned ? ACM_STREAMCONVERTF_BLOCKALIGN
                                                   : 0;
  if (convert(stream_->handle, &header, flags) != 0) return std::nullopt;
  const auto* pcm = reinterpret_cast<const char*>(stream_->pcm.data());
  // The used length tells the caller how far the codec got in the chunk. The PCM is a view into
  // the stream's buffer and lasts only until the next Convert.
  return ChunkResult{header.cbSrcLengthUsed, {pcm, header.cbDstLengthUsed}};
}

}  // namespace efx
