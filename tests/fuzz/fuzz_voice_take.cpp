// Takes the input as a recorded take (16-bit samples, the first byte picking
// the rate) and makes it ready: whatever it holds, the ready take lies within
// it, stays under the ceiling and is no louder than the chosen level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/voice_take.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  constexpr int kRates[] = {8000, 22050, 44100, 48000};
  const int rate = kRates[data[0] % 4];
  std::vector<std::int16_t> take((size - 1) / 2);
  if (!take.empty()) std::memcpy(take.data(), data + 1, take.size() * 2);
  const auto voice = efx::FindVoice(take, rate);
  const auto ready = efx::MakeTakeReady(take, rate);
  Check(voice.has_value() == ready.has_value());
  if (!ready) return 0;
  Check(ready->kept.begin < ready->kept.end && ready->kept.end <= take.size());
  Check(ready->samples.size() == ready->kept.end - ready->kept.begin);
  Check(ready->gainDb <= efx::kTakeMaxGainDb);
  if (const auto peak = efx::PeakDbfs(ready->samples)) {
    Check(*peak <= efx::kTakePeakCeilingDbfs + 0.01);
  }
  if (const auto loudness = efx::IntegratedLoudness(ready->samples, rate)) {
    Check(*loudness <= efx::kTakeLoudnessLufs + 0.5);
  }
  return 0;
}
