// The chunk loop against stand-in converters that behave as the documented
// contract allows: taking whole blocks only, holding output back until the
// end, stalling mid-stream, refusing an empty end, or sticking.
#include "media/chunk_conversion.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace efx {
namespace {

constexpr std::size_t kChunk = 10;

// Gives back in upper case what it takes.
struct StandIn {
  std::size_t block = 1;       // takes whole blocks only when aligned
  int stallOnCall = -1;        // that aligned call takes and gives nothing
  bool holdsUntilEnd = false;  // gives nothing before the end
  bool refusesEmptyEnd = false;
  bool stuck = false;  // never takes anything
  int calls = 0;
  std::string held{}, given{};
  std::string seen{};  // A, P or E for each call

  std::optional<ChunkResult> operator()(std::string_view chunk, ChunkCall call) {
    seen += call == ChunkCall::Aligned ? 'A' : call == ChunkCall::Partial ? 'P' : 'E';
    const int number = calls++;
    if (call == ChunkCall::End && chunk.empty() && refusesEmptyEnd) return std::nullopt;
    std::size_t used = chunk.size();
    if (stuck || (call == ChunkCall::Aligned && number == stallOnCall)) used = 0;
    if (call == ChunkCall::Aligned) used -= used % block;
    for (char c : chunk.substr(0, used)) held += static_cast<char>(std::toupper(c));
    given.clear();
    if (!holdsUntilEnd || call == ChunkCall::End) given.swap(held);
    return ChunkResult{used, given};
  }
};

struct Outcome {
  bool done;
  std::string out;
};

Outcome Convert(std::string_view input, StandIn& codec) {
  Outcome outcome{false, {}};
  outcome.done = ConvertInChunks(
      input, kChunk, [&](std::string_view chunk, ChunkCall call) { return codec(chunk, call); },
      [&](std::string_view pcm) {
        outcome.out += pcm;
        return true;
      });
  return outcome;
}

TEST(ConvertInChunks, EveryByteComesThroughWhateverTheConverterWaitsFor) {
  const std::string input = "abcdefghijklmnopqrstuvwxyz0123456789";
  struct Case {
    const char* name;
    StandIn codec;
  } cases[] = {
      {"takes what it is given", {}},
      {"whole blocks of 4 only", {.block = 4}},
      {"stalls mid-stream once", {.stallOnCall = 1}},
      {"stalls on its first call", {.stallOnCall = 0}},
      {"holds everything until the end", {.holdsUntilEnd = true}},
      {"refuses an empty end", {.refusesEmptyEnd = true}},
      {"blocks of 7, stalls, refuses an empty end",
       {.block = 7, .stallOnCall = 2, .refusesEmptyEnd = true}},
  };
  for (Case& c : cases) {
    const Outcome outcome = Convert(input, c.codec);
    EXPECT_TRUE(outcome.done) << c.name;
    EXPECT_EQ(outcome.out, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") << c.name;
  }
}

TEST(ConvertInChunks, AStallIsFollowedByOnePartialCallThenWholeBlocksAgain) {
  StandIn codec{.stallOnCall = 1};
  Convert("abcdefghijklmnopqrstuvwxyz0123456789", codec);
  EXPECT_EQ(codec.seen, "AAPAEE");
}

TEST(ConvertInChunks, AConverterThatStopsMidStreamFailsRatherThanCutTheSound) {
  StandIn stuck{.stuck = true};
  EXPECT_FALSE(Convert("abcdefghijklmnopqrstuvwxyz", stuck).done);
  EXPECT_EQ(stuck.seen, "AP");
}

TEST(ConvertInChunks, AFailingConverterOrSinkFails) {
  int calls = 0;
  const auto failsSecond = [&](std::string_view chunk, ChunkCall) -> std::optional<ChunkResult> {
    if (++calls == 2) return std::nullopt;
    return ChunkResult{chunk.size(), chunk};
  };
  const auto keep = [](std::string_view) { return true; };
  EXPECT_FALSE(ConvertInChunks("abcdefghijklmnopqrstuvwxyz", kChunk, failsSecond, keep));
  const auto echo = [](std::string_view chunk, ChunkCall) -> std::optional<ChunkResult> {
    return ChunkResult{chunk.size(), chunk};
  };
  EXPECT_FALSE(ConvertInChunks("abcdef", kChunk, echo, [](std::string_view) { return false; }));
  EXPECT_TRUE(ConvertInChunks("", kChunk, echo, keep)) << "nothing to convert";
}

}  // namespace
}  // namespace efx
