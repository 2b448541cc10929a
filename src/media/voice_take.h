#pragma once
// A recorded take made ready for the classroom: the silence before and after
// the voice cut away, short fades at the cuts, and its loudness evened to one
// level, measured as a broadcast loudness meter measures it (ITU-R BS.1770).
// No windows.h: it is tested natively with the sanitizers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace efx {

// Where effect sounds and jingles sit once the platforms that play them have
// evened them (AES' -16 LUFS for players and phones, Apple's and Spotify's
// -14 to -16): the voice then plays no quieter than the row beside it.
inline constexpr double kTakeLoudnessLufs = -16.0;
// A voice is peakier than a jingle: no sample above -1 dBFS, so nothing clips
// in the drill's player however the take was made.
inline constexpr double kTakePeakCeilingDbfs = -1.0;
// A take that needs more is mostly the room's noise.
inline constexpr double kTakeMaxGainDb = 30.0;

// Kept before the voice's first loud moment and after its last one, in
// milliseconds, and the fades over the ends.
inline constexpr int kKeptBeforeMs = 10;
inline constexpr int kKeptAfterMs = 40;
inline constexpr int kFadeInMs = 5;
inline constexpr int kFadeOutMs = 20;

// Integrated loudness in LUFS of mono samples (-1 to 1) at rate: K-weighting,
// 400 ms blocks overlapping by three quarters, the absolute gate at -70 LUFS
// and the relative one 10 LU below; a take shorter than a block is one block.
// Nothing when every block is gated away (silence).
std::optional<double> IntegratedLoudness(std::span<const float> samples, int rate);
std::optional<double> IntegratedLoudness(std::span<const std::int16_t> samples, int rate);

// The highest sample in dBFS; nothing for silence.
std::optional<double> PeakDbfs(std::span<const std::int16_t> samples);

// The part of the take from just before the voice to just after it, in
// samples; nothing when no voice is heard in it (only silence or a hiss far
// below full scale).
struct VoiceSpan {
  std::size_t begin;
  std::size_t end;
};
std::optional<VoiceSpan> FindVoice(std::span<const std::int16_t> samples, int rate);

struct ReadyTake {
  std::vector<std::int16_t> samples;
  VoiceSpan kept;                        // of the recorded take
  std::optional<double> loudnessBefore;  // of the kept part, before the gain
  double gainDb = 0;
};

// Nothing when no voice is heard.
std::optional<ReadyTake> MakeTakeReady(std::span<const std::int16_t> samples, int rate);

}  // namespace efx
