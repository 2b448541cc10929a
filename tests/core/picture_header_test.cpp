/*
 * Builds JPEG, PNG and GIF files byte by byte and checks what ReadPictureHeader tells about them:
 * orientation, declared size and pixel counts. The builders nest: Tiff makes a directory, Exif
 * wraps it in a segment, and a case strings such pieces after kStart, while Gif puts GifFrame
 * blocks between header and trailer. The reader is called in two ways, with a string that holds
 * the head or with a callback that returns bytes at an offset.
 */
#include "media/picture_header.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace efx {
namespace {

using test::Bytes;

// Writes the first byte first and picks the eight bits it takes, so 4000 in two bytes is 0F A0
// big-endian and A0 0F little-endian. Size must not exceed four, as shifting a 32-bit value
// further is undefined.
std::string Number(std::uint32_t value, int size, bool bigEndian) {
  std::string bytes;
  for (int i = 0; i < size; ++i) {
    bytes += static_cast<char>(value >> (8 * (bigEndian ? size - 1 - i : i)));
  }
  return bytes;
}

// The length counts its own two bytes but not the marker: a payload of 14 bytes is written with
// length 16. Its 16 bits limit the payload to 65533 bytes.
std::string Segment(int marker, const std::string& payload) {
  return Bytes({0xFF, marker}) + Number(static_cast<std::uint32_t>(payload.size() + 2), 2, true) +
         payload;
}

struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};

// A TIFF structure whose IFD0 holds entries, after some bytes of padding.
std::string Tiff(bool bigEndian, std::initializer_list<Entry> entries, int padding = 0) {
  std::string tiff = bigEndian ? std::string("MM\0\x2A", 4) : std::string("II\x2A\0", 4);
  // The offset of IFD0 counts from the start of the TIFF header, which is 8 bytes long; with 30
  // bytes of padding the directory starts at 38.
  tiff += Number(8 + padding, 4, bigEndian) + std::string(padding, '\0');
  tiff += Number(static_cast<std::uint32_t>(entries.size()), 2, bigEndian);
  for (const Entry& e : entries) {
    tiff +=
        Number(e.tag, 2, bigEndian) + Number(e.type, 2, bigEndian) + Number(e.count, 4, bigEndian);
    // A short value stands first in the value field, whatever the byte order.
    tiff += e.type == 3 ? Number(e.value, 2, bigEndian) + std::string(2, '\0')
                        : Number(e.value, 4, bigEndian);
  }
  return tiff + Number(0, 4, bigEndian);
}

std::string Exif(const std::string& tiff) {
  return Segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

const std::string kStart = Bytes({0xFF, 0xD8});
const std::string kJfif = Segment(0xE0, std::string("JFIF\0\1\2\0\0\1\0\1\0\0", 14));
// Baseline, 8 bits, 3000 high, 4000 wide, three components.
const std::string kFrame =
    Segment(0xC0, Bytes({8, 0x0B, 0xB8, 0x0F, 0xA0, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
const std::string kScan = Segment(0xDA, Bytes({1, 1, 0, 0, 0x3F, 0})) + "\x12\x34";

// A GIF's header and screen (with a global colour table of 256 colours or
// none), then its blocks and the trailer.
std::string Gif(const char* version, PictureSize screen, bool colourTable,
                const std::string& blocks) {
  std::string gif = version + Number(screen.width, 2, false) + Number(screen.height, 2, false);
  // The top bit of 0xF7 announces the table and its low three bits, 7, give the size: 2 to the
  // power 8 colours of three bytes are 768 bytes.
  gif += Bytes({colourTable ? 0xF7 : 0, 0, 0}) + std::string(colourTable ? 768 : 0, '\0');
  return gif + blocks + "\x3B";
}

// An image descriptor, a local colour table of two colours or none, the
// code size and two sub-blocks of data.
std::string GifFrame(PictureSize size, bool colourTable = false) {
  std::string frame = Bytes({0x2C, 0, 0, 0, 0}) + Number(size.width, 2, false) +
                      Number(size.height, 2, false) + Bytes({colourTable ? 0x80 : 0});
  frame += std::string(colourTable ? 6 : 0, '\x01') + Bytes({2});
  // The data hold 0x3B and 0x2C, which elsewhere mark the trailer and an image. A reader that
  // searched for them instead of stepping over sub-blocks by length would go wrong here.
  return frame + Bytes({3, 0x4C, 0x01, 0x3B, 1, 0x2C, 0});
}

// A graphic control extension and a comment of two sub-blocks.
const std::string kGifExtensions = Bytes({0x21, 0xF9, 4, 0, 10, 0, 0, 0}) + Bytes({0x21, 0xFE, 3}) +
                                   "abc" + Bytes({2}) + ";," + Bytes({0});

Entry Orientation(std::uint32_t value) {
  return {0x0112, 3, 1, value};
}

TEST(ExifOrientation, ReadsTheTagFromTheFirstExifSegmentInEitherByteOrder) {
  struct Case {
    const char* what;
    std::string head;
    int orientation;
  };
  // The value of make is an offset, 200, past the end of the TIFF data; it must not keep the
  // reader from finding the tag beside it.
  const Entry width{0x0100, 4, 1, 4000}, make{0x010F, 2, 6, 200};
  // Orientation 1 is the answer when nothing usable is found: no tag, a value outside 1 to 8, a
  // wrong type or count, or no JPEG start. An APP1 segment with other content is passed over, and
  // the search ends at the scan.
  const Case cases[] = {
      {"big-endian 6", kStart + Exif(Tiff(true, {Orientation(6)})) + kFrame, 6},
      {"little-endian 8", kStart + Exif(Tiff(false, {Orientation(8)})) + kFrame, 8},
      {"after JFIF, among others",
       kStart + kJfif + Exif(Tiff(false, {width, Orientation(3), make}, 30)), 3},
      {"each of 1 to 8: 2", kStart + Exif(Tiff(true, {Orientation(2)})), 2},
      {"5", kStart + Exif(Tiff(false, {Orientation(5)})), 5},
      {"7", kStart + Exif(Tiff(true, {Orientation(7)})), 7},
      {"fill bytes between segments", kStart + "\xFF\xFF" + Exif(Tiff(true, {Orientation(4)})), 4},
      {"the first Exif segment counts",
       kStart + Exif(Tiff(true, {Orientation(6)})) + Exif(Tiff(true, {Orientation(8)})), 6},
      {"an XMP APP1 first",
       kStart + Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>") +
           Exif(Tiff(false, {Orientation(8)})),
       8},
      {"no Exif", kStart + kJfif + kFrame + kScan, 1},
      {"no tag", kStart + Exif(Tiff(true, {width, make})), 1},
      {"0 is no orientation", kStart + Exif(Tiff(true, {Orientation(0)})), 1},
      {"9 is no orientation", kStart + Exif(Tiff(true, {Orientation(9)})), 1},
      {"a long is not the tag's type", kStart + Exif(Tiff(true, {{0x0112, 4, 1, 6}})), 1},
      {"two values", kStart + Exif(Tiff(true, {{0x0112, 3, 2, 6}})), 1},
      {"after the scan", kStart + kFrame + kScan + Exif(Tiff(true, {Orientation(6)})), 1},
      {"no JPEG", Exif(Tiff(true, {Orientation(6)})), 1},
      {"an unknown byte order", kStart + Exif("XX" + Tiff(true, {Orientation(6)}).substr(2)), 1},
      {"empty", "", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPictureHeader(c.head).orientation, c.orientation) << c.what;
  }
}

TEST(ExifOrientation, CutOffOrDamagedSegmentsGiveOneAndReadNothingBeyond) {
  const std::string whole = kStart + kJfif + Exif(Tiff(false, {Orientation(6)}, 10)) + kFrame;
  // Both results are accepted at every length, since the prefix may or may not hold the whole tag.
  // What is ruled out is a value made up from partial data.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const int orientation = ReadPictureHeader(whole.substr(0, size)).orientation;
    EXPECT_TRUE(orientation == 1 || orientation == 6) << size;
  }
  std::string pointsAway = kStart + Exif(Tiff(true, {Orientation(6)}));
  // The index steps over the start marker (2), marker and length (4), Exif name (6), TIFF
  // signature (4) and three bytes of the offset. The offset turns from 8 into 127, while the TIFF
  // data are 26 bytes long.
  pointsAway[2 + 4 + 6 + 4 + 3] = '\x7F';  // IFD0 beyond the segment
  EXPECT_EQ(ReadPictureHeader(pointsAway).orientation, 1);
  std::string tooManyEntries = kStart + Exif(Tiff(true, {{0x0100, 4, 1, 1}}));
  // This is the high byte of the entry count, so 1 becomes 0xFF01, or 65281. The one real entry is
  // not the orientation, so the reader has to look for more and stop at the segment's end.
  tooManyEntries[2 + 4 + 6 + 8] = '\xFF';  // claims 65,000 entries
  EXPECT_EQ(ReadPictureHeader(tooManyEntries).orientation, 1);
  // A length of 1 cannot even cover the length field; subtracting 2 from it unsigned would give a
  // huge payload.
  const std::string shortLength = kStart + Bytes({0xFF, 0xE1, 0, 1}) + "Exif";
  EXPECT_EQ(ReadPictureHeader(shortLength).orientation, 1);
}

TEST(DeclaredSize, ReadsPngGifAndJpegSizesBeforeAnyPixel) {
  struct Case {
    const char* what;
    std::string head;
    std::optional<PictureSize> size;
  };
  const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  // A size needs both sides, above zero: the JPEG cut after seven bytes has its height but not its
  // width. Markers C4 and CC lie among the frame markers but carry tables; read as a frame, the C4
  // segment would give 772 by 258. Orientation 6 does not swap the sides.
  const Case cases[] = {
      {"PNG", png + Number(25000, 4, true) + Number(25000, 4, true) + "\x08\x00",
       PictureSize{25000, 25000}},
      {"PNG, largest", png + Number(0x7FFFFFFF, 4, true) + Number(3, 4, true),
       PictureSize{0x7FFFFFFF, 3}},
      {"PNG cut short", png + Number(25000, 4, true), std::nullopt},
      {"PNG without IHDR first",
       std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIDAT", 16) + Number(5, 4, true) + Number(5, 4, true),
       std::nullopt},
      {"GIF89a", Gif("GIF89a", {640, 480}, true, GifFrame({640, 480})), PictureSize{640, 480}},
      {"GIF87a", Gif("GIF87a", {24, 16}, false, GifFrame({24, 16})), PictureSize{24, 16}},
      {"JPEG with a restart marker ahead", kStart + Bytes({0xFF, 0xD0}) + kFrame,
       PictureSize{4000, 3000}},
      {"JPEG", kStart + kJfif + Exif(Tiff(true, {Orientation(6)})) + kFrame + kScan,
       PictureSize{4000, 3000}},
      {"progressive JPEG", kStart + Segment(0xC2, Bytes({8, 0, 48, 0, 64, 1, 1, 0x11, 0})),
       PictureSize{64, 48}},
      {"tables are no frame",
       kStart + Segment(0xC4, Bytes({0, 1, 2, 3, 4, 5})) + Segment(0xCC, Bytes({1, 2, 3, 4, 5})) +
           kFrame,
       PictureSize{4000, 3000}},
      {"a frame of no height", kStart + Segment(0xC0, Bytes({8, 0, 0, 0, 64, 1, 1, 0x11, 0})),
       std::nullopt},
      {"a JPEG cut in its frame header", kStart + kFrame.substr(0, 7), std::nullopt},
      {"a frame after the scan", kStart + kScan + kFrame, std::nullopt},
      {"a zero-wide PNG", png + Number(0, 4, true) + Number(5, 4, true), std::nullopt},
      {"a bitmap", "BM" + std::string(60, '\0'), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPictureHeader(c.head).size, c.size) << c.what;
  }
}

// Phones keep a depth map or the original picture in APP segments ahead of
// the frame header: megabytes of them.
TEST(ReadPictureHeader, SkipsAnyLengthOfSegmentsAheadOfTheFrameReadingOnlyTheirHeaders) {
  const std::string extension = "http://ns.adobe.com/xmp/extension/" + std::string(1, '\0');
  // The largest payload makes a segment of 65537 bytes with marker and length, so 128 of them just
  // pass 8 MiB.
  const std::string xmp = Segment(0xE1, extension + std::string(65533 - extension.size(), 'x'));
  std::string file = kStart + Exif(Tiff(true, {Orientation(6)}));
  for (int i = 0; i < 128; ++i) file += xmp;
  file += Segment(0xE2, "ICC_PROFILE") + kFrame + kScan;
  ASSERT_GT(file.size(), 8u << 20);
  std::uint64_t bytesRead = 0;
  const PictureHeader header =
      ReadPictureHeader([&](std::uint64_t offset, std::size_t count) -> std::string {
        // Past the end the callback returns an empty string, where substr would throw for an
        // offset beyond the size.
        if (offset >= file.size()) return {};
        const std::string bytes = file.substr(offset, count);
        bytesRead += bytes.size();
        return bytes;
      });
  EXPECT_EQ(header.size, (PictureSize{4000, 3000}));
  EXPECT_EQ(header.orientation, 6);
  EXPECT_EQ(header.heldPixels, 12000000u);
  EXPECT_EQ(header.longestSide, 4000u);
  // Two MiB over 128 segments leaves about 16 KB for each, so the reader may fetch in blocks but
  // cannot walk through the payloads.
  EXPECT_LT(bytesRead, 2u << 20) << "the segments are skipped, not read";
}

// Decoders give a GIF's frames at their own sizes, and some hold every frame
// at once: the screen the frames are shown on decides nothing.
TEST(ReadPictureHeader, TakesAGifsSizeFromItsFramesAndCountsThemAll) {
  struct Case {
    const char* what;
    std::string file;
    // The size of the first frame, even when a later one is larger.
    std::optional<PictureSize> size;
    // The sum of width times height over the frames counted.
    std::uint64_t heldPixels;
    std::uint32_t longestSide;
  };
  // Three frames give 384 + 262,140,000 + 100 pixels. The cut at 45 bytes falls inside the second
  // frame's first data sub-block, after its descriptor, so its 900 pixels still count. A frame of
  // no width ends the count, and the 90 by 90 frame behind it adds nothing.
  const Case cases[] = {
      {"one frame", Gif("GIF89a", {24, 16}, true, GifFrame({24, 16})), PictureSize{24, 16}, 384,
       24},
      {"a screen larger than its frame",
       Gif("GIF89a", {25000, 25000}, false, kGifExtensions + GifFrame({24, 16})),
       PictureSize{24, 16}, 384, 24},
      {"a frame larger than its screen", Gif("GIF89a", {24, 16}, false, GifFrame({20000, 20000})),
       PictureSize{20000, 20000}, 400000000, 20000},
      {"every frame counts",
       Gif("GIF89a", {24, 16}, true,
           GifFrame({24, 16}) + kGifExtensions + GifFrame({65535, 4000}, true) +
               GifFrame({10, 10})),
       PictureSize{24, 16}, 384 + 65535u * 4000 + 100, 65535},
      {"frames up to where the file ends",
       Gif("GIF89a", {24, 16}, false, GifFrame({24, 16}) + GifFrame({30, 30})).substr(0, 45),
       PictureSize{24, 16}, 384 + 900, 30},
      {"no frame", Gif("GIF89a", {640, 480}, true, kGifExtensions), std::nullopt, 0, 0},
      {"a frame of no width after one",
       Gif("GIF89a", {24, 16}, false, GifFrame({24, 16}) + GifFrame({0, 5}) + GifFrame({90, 90})),
       PictureSize{24, 16}, 384, 24},
      {"a frame of no width first", Gif("GIF89a", {24, 16}, false, GifFrame({0, 16})), std::nullopt,
       0, 0},
      {"a block of no known kind", Gif("GIF89a", {24, 16}, false, "?") + GifFrame({24, 16}),
       std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    const PictureHeader header = ReadPictureHeader(c.file);
    EXPECT_EQ(header.size, c.size) << c.what;
    if (!c.size) continue;
    EXPECT_EQ(header.heldPixels, c.heldPixels) << c.what;
    EXPECT_EQ(header.longestSide, c.longestSide) << c.what;
  }
}

}  // namespace
}  // namespace efx
