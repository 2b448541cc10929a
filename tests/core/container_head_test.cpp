/*
 * Checks ContainerHeadWhole, which tells from a media file's kind, its size and a callback for
 * reading bytes whether the container's headers are all there. The first suite runs it on files
 * from the build directory's test-media folder, whole, cut short or damaged. The second runs it on
 * small ASF and Ogg files put together in memory, each with one property at its limit or broken.
 * Both suites go through Whole, which also watches that the code under test does not ask for bytes
 * that start past the end.
 */
#include "media/container_head.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/build_dir.h"
#include "support/bytes.h"

namespace efx {
namespace {

// A file that is missing reads as an empty string without an error here; the size check in the
// test is what reports it. Binary mode keeps the bytes as they are on Windows.
std::string Made(const std::string& name) {
  std::ifstream in(test::InBuildDir("test-media/" + name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads only within the file, as a disk file is read.
bool Whole(MediaKind kind, const std::string& file) {
  return ContainerHeadWhole(kind, file.size(), [&](std::uint64_t offset, std::size_t count) {
    EXPECT_LE(offset, file.size());
    // substr throws when the offset is past the end, so that case gives an empty string. Near the
    // end it returns fewer bytes than asked for, as a short read does.
    return offset < file.size() ? file.substr(offset, count) : std::string();
  });
}

struct MadeCase {
  const char* name;
  MediaKind kind;
  std::size_t cutTo;  // 0: the file whole
  bool whole;
};

// GoogleTest finds this overload by the argument's type and uses it to name the case in a failure.
void PrintTo(const MadeCase& c, std::ostream* os) {
  *os << c.name << " cut to " << c.cutTo;
}

class MadeContainerTest : public testing::TestWithParam<MadeCase> {};

// The encoders' own files pass, cut in their codec's headers they do not, and
// the damaged ones (a header's first 64 bytes, then text) do not either.
TEST_P(MadeContainerTest, OpensWholeOnlyWhereTheHeadersAre) {
  std::string file = Made(GetParam().name);
  // The size must be above 200 because resize to a larger size would pad the file with zeros
  // instead of cutting it.
  ASSERT_GT(file.size(), 200u) << GetParam().name;
  if (GetParam().cutTo) file.resize(GetParam().cutTo);
  EXPECT_EQ(Whole(GetParam().kind, file), GetParam().whole);
}

// The damaged FLAC file is expected to pass: its kind is let through here without a look at its
// headers, as the last row of the edge cases also shows.
INSTANTIATE_TEST_SUITE_P(Files, MadeContainerTest,
                         testing::Values(MadeCase{"rip.wma", MediaKind::Asf, 0, true},
                                         MadeCase{"rip.wma", MediaKind::Asf, 200, false},
                                         MadeCase{"damaged.wma", MediaKind::Asf, 0, false},
                                         MadeCase{"chant.ogg", MediaKind::Ogg, 0, true},
                                         MadeCase{"chant.ogg", MediaKind::Ogg, 200, false},
                                         MadeCase{"damaged.ogg", MediaKind::Ogg, 0, false},
                                         MadeCase{"voice.m4a", MediaKind::Mp4, 0, true},
                                         MadeCase{"damaged.m4a", MediaKind::Mp4, 0, false},
                                         MadeCase{"damaged.flac", MediaKind::Flac, 0, true}));

// Writes the lowest byte first: Le(50, 8) is 0x32 followed by seven zero bytes.
std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

const std::string kHeaderGuid = test::Bytes({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6,
                                             0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
// Differs from kHeaderGuid in its first byte alone, so a comparison that skipped that byte would
// take one for the other.
const std::string kDataGuid = test::Bytes({0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6,
                                           0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});

// The size counts the object's own 24-byte head, 16 of id and 8 of size. It must be at least 24,
// or size - 24 wraps around to a huge length; the rows that need a smaller size write the head by
// hand.
std::string AsfObject(std::uint64_t size) {
  return std::string(16, 'g') + Le(size, 8) + std::string(size - 24, 'x');
}

// A header of the given objects, saying it holds count of them and is
// declared bytes long (its real length when 0), then the data object.
std::string Asf(const std::string& objects, std::uint32_t count, std::uint64_t declared = 0) {
  // 30 is the header's fixed part: 16 bytes of GUID, 8 of size, 4 of count and the 2 bytes that
  // follow. With objects of 40 and 24 bytes the real length is 94.
  const std::uint64_t size = declared ? declared : 30 + objects.size();
  // The data object is complete in itself: 16 + 8 + 26 filler bytes make the 50 it declares.
  return kHeaderGuid + Le(size, 8) + Le(count, 4) + "\x01\x02" + objects + kDataGuid + Le(50, 8) +
         std::string(26, 'd');
}

// A page of the given lacing values, each followed by that many bytes.
std::string OggPage(const std::string& lacing) {
  std::string body;
  // The cast keeps a lacing value of 0xFF at 255; where char is signed it would otherwise be -1
  // and ask for an enormous string.
  for (char l : lacing) body += std::string(static_cast<unsigned char>(l), 'p');
  // The page head takes 27 bytes, 4 + 1 + 21 + 1, the last of them the number of lacing values.
  // That number is one byte, so a page can have at most 255 of them.
  return "OggS" + std::string(1, '\0') + std::string(21, 'h') + static_cast<char>(lacing.size()) +
         lacing + body;
}

struct EdgeCase {
  const char* name;
  MediaKind kind;
  std::string file;
  bool whole;
};

// Prints the name alone, since the file's content is binary and would swamp the message.
void PrintTo(const EdgeCase& c, std::ostream* os) {
  *os << c.name;
}

class ContainerEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(ContainerEdgeTest, OpensWholeOnlyWhereTheHeadersAre) {
  EXPECT_EQ(Whole(GetParam().kind, GetParam().file), GetParam().whole);
}

// Each broken row misses by a traceable amount. The object past the header starts at 30 and is 40
// long, so it ends at 70 where the header declares 60. The Ogg page cut short is 27 + 1 + 64 = 92
// bytes, of which 60 remain. The table cut short needs 27 + 3 = 30 bytes and has 29.
INSTANTIATE_TEST_SUITE_P(
    Edges, ContainerEdgeTest,
    testing::Values(
        EdgeCase{"AsfOfTwoObjects", MediaKind::Asf, Asf(AsfObject(40) + AsfObject(24), 2), true},
        EdgeCase{"AsfOfNoObject", MediaKind::Asf, Asf("", 0), true},
        EdgeCase{"AsfSayingMoreObjects", MediaKind::Asf, Asf(AsfObject(40), 2), false},
        EdgeCase{"AsfSayingFewerObjects", MediaKind::Asf, Asf(AsfObject(40) + AsfObject(24), 1),
                 false},
        EdgeCase{"AsfObjectPastTheHeader", MediaKind::Asf, Asf(AsfObject(40), 1, 60), false},
        EdgeCase{"AsfHeaderPastTheFile", MediaKind::Asf, Asf(AsfObject(40), 1, 1 << 20), false},
        EdgeCase{"AsfHeaderSmallerThanItsHead", MediaKind::Asf,
                 Asf(std::string(16, 'g') + Le(std::uint64_t{1} << 40, 8), 2, 20), false},
        EdgeCase{"AsfObjectSmallerThanItsHead", MediaKind::Asf,
                 Asf(std::string(16, 'g') + Le(8, 8), 1), false},
        EdgeCase{"AsfWithoutDataObject", MediaKind::Asf,
                 kHeaderGuid + Le(30, 8) + Le(0, 4) + "\x01\x02" + std::string(40, 'x'), false},
        EdgeCase{"AsfHeadCutShort", MediaKind::Asf, kHeaderGuid + Le(30, 8), false},
        EdgeCase{"OggOfOnePage", MediaKind::Ogg, OggPage("\x05\x10"), true},
        EdgeCase{"OggOfSixPages", MediaKind::Ogg,
                 [] {
                   std::string pages;
                   // Each page holds 255 + 1 = 256 bytes of body and is 285 bytes long with its
                   // head and two lacing values.
                   for (int i = 0; i < 6; ++i) pages += OggPage("\xFF\x01");
                   return pages;
                 }(),
                 true},
        EdgeCase{"OggCutInItsLastPageAfterTheFirstFour", MediaKind::Ogg,
                 [] {
                   std::string pages;
                   // Each page is 27 + 1 + 32 = 60 bytes, 300 in all. The cut leaves 290, so the
                   // fifth page lacks its last 10 bytes while the first four are complete, and
                   // that is enough to pass.
                   for (int i = 0; i < 5; ++i) pages += OggPage("\x20");
                   return pages.substr(0, pages.size() - 10);
                 }(),
                 true},
        EdgeCase{"OggPageCutShort", MediaKind::Ogg, OggPage("\x40").substr(0, 60), false},
        EdgeCase{"OggFollowedByText", MediaKind::Ogg, OggPage("\x05") + "no sound here", false},
        EdgeCase{"OggOfAnotherVersion", MediaKind::Ogg,
                 "OggS" + std::string(1, '\1') + OggPage("\x05").substr(5), false},
        EdgeCase{"OggTableCutShort", MediaKind::Ogg, OggPage("\x05\x05\x05").substr(0, 29), false},
        EdgeCase{"AnyOtherKindPasses", MediaKind::Flac, "fLaC and nothing more", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace efx
