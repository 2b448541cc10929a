// Cutting a recorded take to its voice and evening its loudness.
#include "media/voice_take.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace efx {
namespace {

constexpr double kFullScale = 32768.0;
constexpr double kAbsoluteGateLufs = -70.0;
constexpr double kRelativeGateLu = -10.0;
// A voice's loud moments stand this far above the quietest the meter hears.
constexpr double kVoiceFloorDbfs = -55.0;
// Measured down from the loudest frame, so a quiet speaker and a loud one are cut alike.
constexpr double kVoiceBelowLoudestDb = 30.0;
constexpr int kFrameMs = 5;

// z1 and z2 carry the past from one sample to the next, so samples must be run in order and each
// measurement needs a fresh filter. The coefficients come already divided by a0.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0, z2 = 0;
  double Run(double x) {
    const double y = b0 * x + z1;
    // Uses the old z2, so it has to come before z2 is renewed.
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// BS.1770's two stages, the high shelf for the head and the high pass, made
// for any rate from their analogue prototypes.
Biquad HeadShelf(int rate) {
  const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
  // The tangent makes up for the bilinear transform's bending of frequencies, so the corner stays
  // at f0 at any rate above twice f0.
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad HighPass(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double a0 = 1.0 + k / q + k * k;
  // The first three coefficients sum to zero, so a constant offset from the microphone adds
  // nothing to the loudness once the filter settles.
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double Lufs(double meanSquare) {
  return -0.691 + 10.0 * std::log10(meanSquare);
}

// Filters the whole take, averages the squares over blocks, then averages the blocks that pass
// both gates. scale brings full scale to 1.
template <typename Sample>
std::optional<double> Integrated(std::span<const Sample> samples, int rate, double scale) {
  if (samples.empty() || rate <= 0) return std::nullopt;
  Biquad shelf = HeadShelf(rate), pass = HighPass(rate);
  std::vector<double> squares(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double y = pass.Run(shelf.Run(samples[i] / scale));
    squares[i] = y * y;
  }
  // At 44100 Hz a block is 17640 samples and a step 4410, so one second gives 7 blocks.
  const std::size_t block = std::max<std::size_t>(1, static_cast<std::size_t>(rate) * 4 / 10);
  const std::size_t step = std::max<std::size_t>(1, block / 4);
  std::vector<double> blocks;
  if (samples.size() < block) {
    double sum = 0;
    for (double s : squares) sum += s;
    // Divided by the take's own length, not a full block's, or a short take would read too quiet.
    blocks.push_back(sum / samples.size());
  } else {
    // sums[i] is the total of the first i squares, so a block costs one subtraction however much
    // the blocks overlap.
    std::vector<double> sums(squares.size() + 1, 0.0);
    for (std::size_t i = 0; i < squares.size(); ++i) sums[i + 1] = sums[i] + squares[i];
    for (std::size_t at = 0; at + block <= squares.size(); at += step) {
      blocks.push_back((sums[at + block] - sums[at]) / block);
    }
  }
  // Averages the powers, not the decibel values. The test for zero comes first because the
  // logarithm needs a positive number.
  auto gatedMean = [&](double gate) -> std::optional<double> {
    double sum = 0;
    std::size_t count = 0;
    for (double z : blocks) {
      if (z > 0 && Lufs(z) > gate) {
        sum += z;
        ++count;
      }
    }
    if (count == 0) return std::nullopt;
    return sum / count;
  };
  const std::optional<double> aboveAbsolute = gatedMean(kAbsoluteGateLufs);
  if (!aboveAbsolute) return std::nullopt;
  const double relative = Lufs(*aboveAbsolute) + kRelativeGateLu;
  // A first mean of -20 LUFS gates at -30; one of -65 would gate at -75, so the absolute gate of
  // -70 stays in force.
  const std::optional<double> kept = gatedMean(std::max(relative, kAbsoluteGateLufs));
  return kept ? std::optional(Lufs(*kept)) : std::nullopt;
}

std::size_t Samples(int rate, int ms) {
  return static_cast<std::size_t>(rate) * ms / 1000;
}

}  // namespace

std::optional<double> IntegratedLoudness(std::span<const float> samples, int rate) {
  return Integrated(samples, rate, 1.0);
}

std::optional<double> IntegratedLoudness(std::span<const std::int16_t> samples, int rate) {
  return Integrated(samples, rate, kFullScale);
}

std::optional<double> PeakDbfs(std::span<const std::int16_t> samples) {
  int peak = 0;
  // Widened to int because 32768, the size of the lowest sample, does not fit 16 bits.
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  if (peak == 0) return std::nullopt;
  return 20.0 * std::log10(peak / kFullScale);
}

std::optional<VoiceSpan> FindVoice(std::span<const std::int16_t> samples, int rate) {
  const std::size_t frame = std::max<std::size_t>(1, Samples(rate, kFrameMs));
  const std::size_t frames = samples.size() / frame;
  std::vector<double> level(frames, -200.0);
  double loudest = -200.0;
  for (std::size_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (std::size_t i = f * frame; i < (f + 1) * frame; ++i) {
      const double x = samples[i] / kFullScale;
      sum += x * x;
    }
    if (sum > 0) level[f] = 10.0 * std::log10(sum / frame);
    loudest = std::max(loudest, level[f]);
  }
  // A loudest frame at -12 dBFS puts the threshold at -42. One at -40 would put it at -70, so the
  // floor of -55 holds; one at -60 is under the floor and counts as no voice.
  const double threshold = std::max(kVoiceFloorDbfs, loudest - kVoiceBelowLoudestDb);
  if (loudest < threshold) return std::nullopt;
  std::size_t first = frames, last = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    // Just the first and last loud frames matter, so pauses between words stay in the take.
    if (level[f] < threshold) continue;
    first = std::min(first, f);
    last = f;
  }
  if (first == frames) return std::nullopt;
  const std::size_t before = Samples(rate, kKeptBeforeMs), after = Samples(rate, kKeptAfterMs);
  // The comparison keeps the unsigned subtraction from wrapping when the voice starts at once. At
  // 44100 Hz a first loud frame of 10 gives 2200 - 441 = 1759.
  const std::size_t begin = first * frame > before ? first * frame - before : 0;
  const std::size_t end = std::min(samples.size(), (last + 1) * frame + after);
  return VoiceSpan{begin, end};
}

std::optional<ReadyTake> MakeTakeReady(std::span<const std::int16_t> samples, int rate) {
  const std::optional<VoiceSpan> voice = FindVoice(samples, rate);
  if (!voice) return std::nullopt;
  ReadyTake take;
  take.kept = *voice;
  const auto kept = samples.subspan(voice->begin, voice->end - voice->begin);
  take.loudnessBefore = IntegratedLoudness(kept, rate);
  // Measured as it will play, fades and all: a fade can take a block out of
  // the gate, which would leave a gain from the unfaded take too high.
  const std::size_t fadeIn = std::min(kept.size(), Samples(rate, kFadeInMs));
  const std::size_t fadeOut = std::min(kept.size(), Samples(rate, kFadeOutMs));
  std::vector<std::int16_t> faded(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    double ramp = 1.0;
    if (i < fadeIn) ramp = static_cast<double>(i) / fadeIn;
    const std::size_t fromEnd = kept.size() - 1 - i;
    // In a take so short that the fades overlap, the lower ramp wins. The first and last samples
    // become 0.
    if (fromEnd < fadeOut) ramp = std::min(ramp, static_cast<double>(fromEnd) / fadeOut);
    faded[i] = static_cast<std::int16_t>(std::round(kept[i] * ramp));
  }
  const std::optional<double> loudness = IntegratedLoudness(faded, rate);
  const std::optional<double> peak = PeakDbfs(faded);
  double gain = loudness ? kTakeLoudnessLufs - *loudness : 0.0;
  // The smaller gain wins: at -26 LUFS with a peak of -8 dBFS, loudness asks for 10 dB but the
  // peak allows 7. A take that is too loud gets a negative gain.
  if (peak) gain = std::min(gain, kTakePeakCeilingDbfs - *peak);
  take.gainDb = std::min(gain, kTakeMaxGainDb);
  const double factor = std::pow(10.0, take.gainDb / 20.0);
  take.samples.resize(faded.size());
  for (std::size_t i = 0; i < faded.size(); ++i) {
    const double y = std::round(faded[i] * factor);
    // The peak ceiling already holds samples to about 29205; the clamp keeps the cast within
    // range, since a double outside it has no defined result.
    take.samples[i] = static_cast<std::int16_t>(std::clamp(y, -32768.0, 32767.0));
  }
  return take;
}

}  // namespace efx
