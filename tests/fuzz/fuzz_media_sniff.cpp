// Sniffs the input as a file's start, walks it as MP3 frames and drives the
// chunk converter with a model whose takes come from the input itself; walks
// it as ISO media boxes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "media/chunk_conversion.h"
#include "media/container_head.h"
#include "media/media_kind.h"
#include "media/mp3_frames.h"

namespace {

// The smallest layer III frame: MPEG-2, 8 kbit/s at 24000 Hz.
constexpr std::size_t kSmallestFrame = 24;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckFrames(std::string_view in) {
  const std::size_t first = efx::FindFirstFrame(in, 0);
  const std::size_t chain = efx::FindFrameChain(in, 0, 3);
  Check(chain == std::string_view::npos || first <= chain);
  if (first == std::string_view::npos) return Check(efx::CountFrames(in) == 0);
  const std::optional<efx::Mp3Header> header = efx::ParseMp3Header(in.substr(first));
  Check(header && first + header->frameBytes <= in.size());
  Check(header->frameBytes >= kSmallestFrame && header->infoTagAt < header->frameBytes);
  const std::uint64_t frames = efx::CountFrames(in);
  Check(frames >= 1 && frames <= in.size() / kSmallestFrame);
  const std::string_view frame = in.substr(first, header->frameBytes);
  if (auto info = efx::ParseInfoFrame(frame, *header); info && info->samples) {
    Check(*info->samples <= info->frames * header->samplesPerFrame);
  }
}

void CheckSniff(std::string_view in) {
  const efx::MediaKind kind = efx::SniffMedia(in);
  if (kind == efx::MediaKind::Mp3 && efx::Id3TagSize(in) == 0) {
    Check(efx::FindFrameChain(in, 0, 3) != std::string_view::npos);
  }
  const std::size_t tag = efx::Id3TagSize(in);
  Check(tag == 0 || tag >= 10);
}

// Takes as many bytes as the next take says and gives them back as they
// were: whatever it is told, the output is the input's start, in order.
void CheckChunks(std::string_view in) {
  const std::string_view takes = in.substr(0, std::min<std::size_t>(in.size(), 64));
  std::size_t call = 0;
  const auto convert = [&](std::string_view chunk,
                           efx::ChunkCall how) -> std::optional<efx::ChunkResult> {
    const unsigned take =
        takes.empty() ? 255u : static_cast<unsigned char>(takes[call++ % takes.size()]);
    if (take == 0xFF && how != efx::ChunkCall::End) return std::nullopt;
    const std::size_t used = std::min<std::size_t>(take % 40, chunk.size());
    return efx::ChunkResult{used, chunk.substr(0, used)};
  };
  std::string out;
  efx::ConvertInChunks(in, 32, convert, [&](std::string_view bytes) {
    out += bytes;
    return true;
  });
  Check(in.substr(0, out.size()) == out);
}

// The input as a whole file of each container: the walk reads only within it.
void CheckContainers(std::string_view in) {
  for (efx::MediaKind kind : {efx::MediaKind::Mp4, efx::MediaKind::Asf, efx::MediaKind::Ogg}) {
    efx::ContainerHeadWhole(kind, in.size(), [&](std::uint64_t offset, std::size_t count) {
      Check(offset <= in.size());
      return std::string(in.substr(static_cast<std::size_t>(offset), count));
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  CheckSniff(in);
  CheckFrames(in);
  CheckChunks(in);
  CheckContainers(in);
  return 0;
}
