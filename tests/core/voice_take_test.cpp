#include "media/voice_take.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace efx {
namespace {

constexpr int kRate = 44100;

// Appends ms of a sine at amplitude (dBFS) to a take.
void AddTone(std::vector<std::int16_t>& take, int ms, double dbfs, double hz = 1000.0,
             int rate = kRate) {
  const double amplitude = 32767.0 * std::pow(10.0, dbfs / 20.0);
  const std::size_t start = take.size(), count = static_cast<std::size_t>(rate) * ms / 1000;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(start + i) / rate;
    take.push_back(static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * t))));
  }
}

void AddSilence(std::vector<std::int16_t>& take, int ms, int rate = kRate) {
  take.insert(take.end(), static_cast<std::size_t>(rate) * ms / 1000, 0);
}

// A room's hiss far below a voice.
void AddHiss(std::vector<std::int16_t>& take, int ms, double dbfs) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 32767.0 * std::pow(10.0, dbfs / 20.0));
  for (int i = 0; i < kRate * ms / 1000; ++i) {
    take.push_back(static_cast<std::int16_t>(std::lround(noise(random))));
  }
}

// EBU Tech 3341's check: a 1 kHz sine in one channel reads 3.01 LU below its
// level, at any rate.
TEST(IntegratedLoudness, ASineInOneChannelReadsThreeDecibelsBelowItsLevel) {
  struct Case {
    double dbfs;
    int rate;
  };
  for (const Case c : {Case{0.0, 44100}, Case{-20.0, 44100}, Case{-40.0, 48000}, Case{-23.0, 22050},
                       Case{-10.0, 8000}}) {
    std::vector<std::int16_t> take;
    AddTone(take, 2000, c.dbfs, 1000.0, c.rate);
    const auto loudness = IntegratedLoudness(take, c.rate);
    ASSERT_TRUE(loudness) << c.dbfs;
    EXPECT_NEAR(*loudness, c.dbfs - 3.01, 0.1) << c.dbfs << " dBFS at " << c.rate;
  }
}

TEST(IntegratedLoudness, SilenceAndWhatLiesUnderTheGatesCountForNothing) {
  std::vector<std::int16_t> alone, withSilence, withQuiet, silence;
  // Long enough that the blocks across its ends, part tone and part silence
  // (which the standard counts), weigh little.
  AddTone(alone, 6000, -20.0);
  AddSilence(withSilence, 2000);
  AddTone(withSilence, 6000, -20.0);
  AddSilence(withSilence, 3000);
  AddTone(withQuiet, 6000, -20.0);
  AddTone(withQuiet, 3000, -45.0, 440.0);  // 25 dB down: under the relative gate
  AddSilence(silence, 1000);
  const double reference = *IntegratedLoudness(alone, kRate);
  EXPECT_NEAR(*IntegratedLoudness(withSilence, kRate), reference, 0.3);
  EXPECT_NEAR(*IntegratedLoudness(withQuiet, kRate), reference, 0.5);
  EXPECT_FALSE(IntegratedLoudness(silence, kRate));
}

// K-weighting: a low hum counts for less than a tone of the same level where
// the ear is keenest, a high one for more.
TEST(IntegratedLoudness, WeighsFrequenciesAsTheEarDoes) {
  std::vector<std::int16_t> hum, tone, high;
  AddTone(hum, 1000, -20.0, 40.0);
  AddTone(tone, 1000, -20.0, 1000.0);
  AddTone(high, 1000, -20.0, 4000.0);
  EXPECT_LT(*IntegratedLoudness(hum, kRate), *IntegratedLoudness(tone, kRate) - 0.5);
  EXPECT_GT(*IntegratedLoudness(high, kRate), *IntegratedLoudness(tone, kRate) + 2.0);
}

TEST(FindVoice, KeepsAFewMillisecondsBeforeAndAfterTheVoice) {
  struct Case {
    int silenceMs, voiceMs, afterMs;
    double voiceDbfs, hissDbfs;  // hiss 0: digital silence
  };
  const Case cases[] = {
      {500, 300, 400, -12.0, 0.0},    {1730, 800, 2000, -40.0, 0.0}, {3, 500, 7, -6.0, 0.0},
      {600, 1200, 300, -20.0, -70.0}, {900, 400, 900, -35.0, -75.0},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> take;
    c.hissDbfs != 0.0 ? AddHiss(take, c.silenceMs, c.hissDbfs) : AddSilence(take, c.silenceMs);
    const std::size_t start = take.size();
    AddTone(take, c.voiceMs, c.voiceDbfs);
    const std::size_t end = take.size();
    c.hissDbfs != 0.0 ? AddHiss(take, c.afterMs, c.hissDbfs) : AddSilence(take, c.afterMs);
    const auto voice = FindVoice(take, kRate);
    ASSERT_TRUE(voice) << c.silenceMs;
    const double ms = kRate / 1000.0;
    EXPECT_LE(voice->begin, start) << c.silenceMs;
    EXPECT_GE(static_cast<double>(voice->begin), start - 16 * ms) << c.silenceMs;
    EXPECT_GE(voice->end, end) << c.silenceMs;
    EXPECT_LE(static_cast<double>(voice->end), end + (kKeptAfterMs + 6) * ms) << c.silenceMs;
  }
}

TEST(FindVoice, HearsNoVoiceInSilenceOrHiss) {
  std::vector<std::int16_t> silence, hiss, nothing;
  AddSilence(silence, 2000);
  AddHiss(hiss, 2000, -65.0);
  EXPECT_FALSE(FindVoice(silence, kRate));
  EXPECT_FALSE(FindVoice(hiss, kRate));
  EXPECT_FALSE(FindVoice(nothing, kRate));
  EXPECT_FALSE(MakeTakeReady(silence, kRate));
}

// A quiet take and a loud one come out at the same level, faded in and out,
// and a peaky one stops at the ceiling.
TEST(MakeTakeReady, EvensQuietAndLoudTakesToOneLevel) {
  for (double dbfs : {-42.0, -30.0, -16.0, -6.0, -1.0}) {
    std::vector<std::int16_t> take;
    AddSilence(take, 400);
    AddTone(take, 900, dbfs);
    AddSilence(take, 300);
    const auto ready = MakeTakeReady(take, kRate);
    ASSERT_TRUE(ready) << dbfs;
    EXPECT_NEAR(*IntegratedLoudness(ready->samples, kRate), kTakeLoudnessLufs, 0.2) << dbfs;
    EXPECT_NEAR(*ready->loudnessBefore, dbfs - 3.01, 0.2) << dbfs;
    EXPECT_EQ(ready->samples.front(), 0) << dbfs;
    EXPECT_LE(std::abs(ready->samples.back()), 200) << dbfs;
    EXPECT_LE(*PeakDbfs(ready->samples), kTakePeakCeilingDbfs + 0.01) << dbfs;
  }
}

TEST(MakeTakeReady, StopsAPeakyTakeAtTheCeiling) {
  std::vector<std::int16_t> take;
  AddSilence(take, 200);
  AddTone(take, 900, -40.0);
  take[take.size() / 2] = 30000;  // a knock on the desk
  AddSilence(take, 200);
  const auto ready = MakeTakeReady(take, kRate);
  ASSERT_TRUE(ready);
  EXPECT_NEAR(*PeakDbfs(ready->samples), kTakePeakCeilingDbfs, 0.05);
  EXPECT_LT(*IntegratedLoudness(ready->samples, kRate), kTakeLoudnessLufs);
}

TEST(MakeTakeReady, GivesAFaintTakeNoMoreThanTheLargestGain) {
  std::vector<std::int16_t> take;
  AddTone(take, 900, -48.0);
  const auto ready = MakeTakeReady(take, kRate);
  ASSERT_TRUE(ready);
  EXPECT_DOUBLE_EQ(ready->gainDb, kTakeMaxGainDb);
}

}  // namespace
}  // namespace efx
