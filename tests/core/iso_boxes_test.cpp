/*
 * Checks IsoBoxesWhole, which walks the boxes of an MP4-style file from a size and a callback that
 * reads a box's header, and tells a complete file from one cut short. Box and LargeBox build the
 * boxes, and the table joins them into files. To pass, a file needs a moov box, before or after
 * the sound, and boxes that end exactly where the file does.
 */
#include "media/iso_boxes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace efx {
namespace {

// The size is written highest byte first and counts the 8 bytes of size and type: a body of 16
// gives 24.
std::string Box(std::string_view type, std::size_t bodyBytes) {
  const std::uint32_t size = static_cast<std::uint32_t>(8 + bodyBytes);
  std::string box;
  for (int shift = 24; shift >= 0; shift -= 8) box += static_cast<char>((size >> shift) & 0xFF);
  return box + std::string(type) + std::string(bodyBytes, 'x');
}

// A box whose size is given in the 64-bit field after its type.
std::string LargeBox(std::string_view type, std::uint64_t size) {
  // A 32-bit size of 1 says that the real size follows the type. The length 4 is passed because
  // the literal starts with zero bytes.
  std::string box("\0\0\0\1", 4);
  box += type;
  for (int shift = 56; shift >= 0; shift -= 8) box += static_cast<char>((size >> shift) & 0xFF);
  // The header takes 4 + 4 + 8 = 16 bytes, so size must be at least 16 or the subtraction wraps
  // around.
  return box + std::string(size - 16, 'x');
}

bool Whole(const std::string& file) {
  // 16 bytes cover the longer of the two header forms. substr throws for an offset beyond the
  // file, so a walk that ran past the end would fail the test.
  return IsoBoxesWhole(file.size(), [&](std::uint64_t offset) { return file.substr(offset, 16); });
}

struct BoxCase {
  const char* name;
  std::string file;
  bool whole;
};

class IsoBoxesTest : public testing::TestWithParam<BoxCase> {};

TEST_P(IsoBoxesTest, TellsAWholeFileFromOneCutShort) {
  EXPECT_EQ(Whole(GetParam().file), GetParam().whole);
}

const std::string kFtyp = Box("ftyp", 16);

// In the file cut in its sound, mdat starts at 24 + 48 = 72 and claims 308 bytes, up to 380, but
// the file ends at 200. A size of 0 means that the box runs to the end of the file, which is why
// that row passes.
INSTANTIATE_TEST_SUITE_P(
    Files, IsoBoxesTest,
    testing::Values(
        BoxCase{"MoovAfterTheSound", kFtyp + Box("mdat", 300) + Box("moov", 40), true},
        BoxCase{"MoovFirst", kFtyp + Box("moov", 40) + Box("free", 0) + Box("mdat", 300), true},
        BoxCase{"LastBoxRunsToTheEnd",
                kFtyp + Box("moov", 40) + std::string("\0\0\0\0mdat", 8) + "sound", true},
        BoxCase{"SixtyFourBitSize", kFtyp + LargeBox("mdat", 100) + Box("moov", 4), true},
        BoxCase{"CutInTheSound", (kFtyp + Box("moov", 40) + Box("mdat", 300)).substr(0, 200),
                false},
        BoxCase{"CutInAHeader", kFtyp + Box("moov", 40) + std::string("\0\0", 2), false},
        BoxCase{"NoMoov", kFtyp + Box("mdat", 300), false},
        BoxCase{"HeaderThenJunk", kFtyp + std::string(4200, 'n'), false},
        BoxCase{"SizeSmallerThanItsHeader", kFtyp + std::string("\0\0\0\4moov", 8), false},
        BoxCase{"SixtyFourBitSizeTooSmall",
                kFtyp + std::string("\0\0\0\1moov\0\0\0\0\0\0\0\x08", 16), false},
        BoxCase{"Empty", "", false}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace efx
