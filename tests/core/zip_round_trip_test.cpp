// What the writer writes, the reader reads back, and the headers say what
// other readers need.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "archive/thread_start.h"
#include "support/zip_bytes.h"

namespace efx::test {
namespace {

// The seed is fixed and the generator restarts on each call, so runs repeat exactly and a shorter
// noise is the beginning of a longer one. Bytes like these leave deflate nothing to gain.
std::string Noise(std::size_t bytes) {
  std::mt19937 random(27);
  std::string noise(bytes, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  return noise;
}

// A picture of stripes: deflate makes it small.
std::string Stripes(std::size_t bytes) {
  std::string stripes(bytes, '\0');
  // The value changes every 300 bytes and the pattern repeats after 2100: bytes 0 to 299 are 0,
  // the next 300 are 1, and so on up to 6.
  for (std::size_t i = 0; i < bytes; ++i) stripes[i] = static_cast<char>(i / 300 % 7);
  return stripes;
}

// Tests below pick items by position: 4 for its packed size, 6 and 7 for their names. Add new
// items at the end, or change those indices as well.
const std::vector<ZipItem> kItems = {
    {"set.nam", "set file\r\n", ZipMethod::Store},
    {"empty.wav", "", ZipMethod::Store},
    {"empty.bmp", "", ZipMethod::Deflate},
    {"photo.jpg", Noise(200'000), ZipMethod::Store},
    {"maru1.bmp", Stripes(300'000), ZipMethod::Deflate},
    {"noise.wav", Noise(150'001), ZipMethod::Deflate},
    {"\xe5\x8a\xb9\xe6\x9e\x9c/\xe3\x82\xbd.wav", "utf-8", ZipMethod::Deflate,
     true},  // 効果/ソ.wav
    {"\x95\x5c\x83\x5c/\x83\x5c\x83\x74\x83\x67.bmp", "cp932",
     ZipMethod::Store},  // 表ソ/ソフト.bmp
};

TEST(ZipRoundTripTest, ReadsBackEveryEntryAsWritten) {
  const std::string zip = ZipOf(kItems);
  MemorySource source(zip);
  ZipReader reader(source);
  ASSERT_EQ(reader.Open(), ZipError::None);
  // The loop indexes both lists together, so a differing count has to end the test.
  ASSERT_EQ(reader.Entries().size(), kItems.size());
  for (std::size_t i = 0; i < kItems.size(); ++i) {
    const ZipEntry& entry = reader.Entries()[i];
    SCOPED_TRACE(kItems[i].name);
    EXPECT_EQ(entry.name, kItems[i].name);
    EXPECT_EQ(entry.utf8, kItems[i].utf8);
    // The method asked for is kept, even for noise.wav, which deflate cannot shrink. Storing
    // instead needs the item's fifth value, which the test of large entries sets.
    EXPECT_EQ(entry.method, static_cast<std::uint16_t>(kItems[i].method));
    EXPECT_EQ(entry.size, kItems[i].content.size());
    StringSink content;
    EXPECT_EQ(reader.Extract(entry, content), ZipError::None);
    EXPECT_EQ(content.Bytes(), kItems[i].content);
  }
  // This is maru1.bmp: 300,000 bytes of stripes must pack to less than a tenth.
  EXPECT_LT(reader.Entries()[4].packedSize, 30'000u);
}

// The writer refuses what a reader of the same limits would: entries whose
// sizes together pass the total, and entries beyond the count. What it wrote
// before opens.
TEST(ZipRoundTripTest, TheWriterKeepsWithinTheLimitsTheReaderTakes) {
  const ZipLimits limits{3, 1000};
  struct Step {
    std::size_t size;
    ZipError error;
  };
  // The running total goes 600, then 1001 is refused, then exactly 1000 is taken, then 1001 is
  // refused again. An empty entry still fits as the third, and a fourth is one too many. This
  // works out only if a refused entry adds nothing to the total or the count.
  const Step steps[] = {{600, ZipError::None}, {401, ZipError::TooLarge},
                        {400, ZipError::None}, {1, ZipError::TooLarge},
                        {0, ZipError::None},   {0, ZipError::TooManyEntries}};
  StringSink sink;
  ZipWriter writer(sink, limits);
  int added = 0;
  for (const Step& step : steps) {
    const std::string content = Stripes(step.size);
    MemorySource source(content);
    // The number moves on only after a success, so a refused name is tried again with the next
    // step.
    const std::string name = "entry" + std::to_string(added) + ".bmp";
    EXPECT_EQ(writer.Add({name, false, ZipMethod::Deflate}, source), step.error) << step.size;
    if (step.error == ZipError::None) ++added;
  }
  // Earlier refusals must not spoil the writer: it can still close the archive around the three
  // entries it took.
  ASSERT_EQ(writer.Finish(), ZipError::None);
  const std::string zip = sink.Bytes();
  MemorySource source(zip);
  ZipReader reader(source);
  ASSERT_EQ(reader.Open(limits), ZipError::None);
  EXPECT_EQ(reader.Entries().size(), 3u);
}

TEST(ZipRoundTripTest, StoredEntriesHaveTheirRealValuesInTheLocalHeader) {
  const std::string content = "set file\r\n";
  const std::string zip = ZipOf({{"set.nam", content, ZipMethod::Store}});
  EXPECT_EQ(Field(zip, local::kFlags, 2), 0u);
  // Shows merely that a CRC was filled in; reading the entry back is what proves its value.
  EXPECT_NE(Field(zip, local::kCrc, 4), 0u);
  EXPECT_EQ(Field(zip, local::kPackedSize, 4), content.size());
  EXPECT_EQ(Field(zip, local::kSize, 4), content.size());
  EXPECT_EQ(zip.substr(local::kName + 7, content.size()), content);
  // The directory follows the data directly, at 30 + 7 + 10 = 47, which leaves no room for an
  // extra field or a data descriptor.
  EXPECT_EQ(CentralOffset(zip), local::kName + 7 + content.size());
}

// Blocks deflated on two threads join into one stream, whatever the entry's
// size against the block's; noise left to the data is stored, stripes are
// not.
TEST(ZipRoundTripTest, LargeEntriesReadBackAndDeflateOnlyWhereItPays) {
  // The sizes cover a remainder after full blocks, an exact multiple, less than one block and
  // nothing at all. A fifth value of true lets the writer choose between deflating and storing.
  const std::vector<ZipItem> items = {
      {"stripes-uneven.bmp", Stripes(3 * kBlockBytes + 12'345)},
      {"stripes-even.bmp", Stripes(4 * kBlockBytes)},
      {"noise.wav", Noise(2 * kBlockBytes + 7), ZipMethod::Deflate, false, true},
      {"stripes.wav", Stripes(kBlockBytes / 2), ZipMethod::Deflate, false, true},
      {"empty.wav", "", ZipMethod::Deflate, false, true},
  };
  const std::string zip = ZipOf(items);
  MemorySource source(zip);
  ZipReader reader(source);
  ASSERT_EQ(reader.Open(), ZipError::None);
  ASSERT_EQ(reader.Entries().size(), items.size());
  // 8 is deflate and 0 is stored. Of the three items left to the writer, the noise and the empty
  // one end up stored and the stripes deflated.
  const std::uint16_t methods[] = {8, 8, 0, 8, 0};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ZipEntry& entry = reader.Entries()[i];
    SCOPED_TRACE(items[i].name);
    EXPECT_EQ(entry.method, methods[i]);
    StringSink content;
    EXPECT_EQ(reader.Extract(entry, content), ZipError::None);
    // Compared inside EXPECT_TRUE so that a failure does not print both contents in full.
    EXPECT_TRUE(content.Bytes() == items[i].content);
  }
  EXPECT_LT(reader.Entries()[0].packedSize, items[0].content.size() / 20);
}

// With no second thread to be had (a fragmented 32-bit address space), the
// writer deflates every block itself, and the entries are whole.
TEST(ZipRoundTripTest, WithNoThreadToBeHadTheWriterDeflatesEveryBlockItself) {
  const std::vector<ZipItem> items = {
      {"stripes.bmp", Stripes(3 * kBlockBytes + 12'345)},
      {"stripes.wav", Stripes(kBlockBytes), ZipMethod::Deflate, false, true},
  };
  // A global switch, on just while the zip is written, so that the tests that run later get their
  // threads again.
  threadStartsFail = true;
  const std::string zip = ZipOf(items);
  threadStartsFail = false;
  MemorySource source(zip);
  ZipReader reader(source);
  ASSERT_EQ(reader.Open(), ZipError::None);
  ASSERT_EQ(reader.Entries().size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].name);
    // Doing without a second thread must not turn into storing: both entries are still deflated,
    // including the one where the writer may choose.
    EXPECT_EQ(reader.Entries()[i].method, 8);
    StringSink content;
    EXPECT_EQ(reader.Extract(reader.Entries()[i], content), ZipError::None);
    EXPECT_TRUE(content.Bytes() == items[i].content);
  }
}

// An entry is read in blocks the two threads share evenly, each read once,
// with the CRC of the whole.
TEST(ZipRoundTripTest, EntriesAreReadInAnEvenNumberOfBlocks) {
  // The sizes sit on both sides of the borders: up to kLeastBlockBytes one block is expected, and
  // from one byte more an even number.
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1000}, kLeastBlockBytes, kLeastBlockBytes + 1, kBlockBytes / 2,
        kBlockBytes + 1, 3 * kBlockBytes + 12'345, 5 * kBlockBytes}) {
    SCOPED_TRACE(size);
    const std::string stripes = Stripes(size);
    MemorySource source(stripes);
    BlockReader reader(source);
    std::string block, whole;
    std::size_t blocks = 0;
    // Reads before it asks for the end, so an empty source also yields one block, of no bytes.
    do {
      // A failed read ends the test here, as the loop might otherwise wait for an end that does
      // not come.
      ASSERT_TRUE(reader.Next(block));
      EXPECT_LE(block.size(), kBlockBytes);
      whole += block;
      ++blocks;
    } while (!reader.AtEnd());
    EXPECT_TRUE(whole == stripes);
    // The reader builds its CRC up block by block; zlib's over the whole content in one call must
    // give the same.
    EXPECT_EQ(reader.Crc(), crc32(0, reinterpret_cast<const Bytef*>(stripes.data()),
                                  static_cast<uInt>(stripes.size())));
    if (size <= kLeastBlockBytes) {
      EXPECT_EQ(blocks, 1u);
    } else {
      // At least one block has been counted by now, so an even number means two or more.
      EXPECT_EQ(blocks % 2, 0u) << blocks;
    }
  }
}

// Each byte is read once; the local header, written first, is then given
// the real values, as the central record holds them.
TEST(ZipRoundTripTest, OnASinkThatCanPatchEachByteIsReadOnceAndTheHeaderIsExact) {
  class CountingSource : public MemorySource {
   public:
    using MemorySource::MemorySource;
    bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
      // Counts the bytes asked for, so a second pass over the content would double the sum.
      read += size;
      return MemorySource::ReadAt(offset, out, size);
    }
    std::uint64_t read = 0;
  };
  for (ZipMethod method : {ZipMethod::Store, ZipMethod::Deflate}) {
    const std::string stripes = Stripes(2 * kBlockBytes + 5);
    CountingSource content(stripes);
    StringSink sink;
    ZipWriter writer(sink);
    ASSERT_EQ(writer.Add({"maru.bmp", false, method}, content), ZipError::None);
    ASSERT_EQ(writer.Finish(), ZipError::None);
    const std::string& zip = sink.Bytes();
    const std::size_t central = CentralOffset(zip);
    EXPECT_EQ(content.read, stripes.size());
    EXPECT_EQ(Field(zip, local::kFlags, 2), 0u);
    EXPECT_EQ(Field(zip, local::kMethod, 2), static_cast<std::uint32_t>(method));
    // Each pair holds the same field's offset in the local header and in the central record.
    for (auto [at, in] : {std::pair{local::kCrc, central::kCrc},
                          std::pair{local::kPackedSize, central::kPackedSize},
                          std::pair{local::kSize, central::kSize}}) {
      EXPECT_EQ(Field(zip, at, 4), Field(zip, central + in, 4)) << at;
    }
    EXPECT_EQ(Field(zip, local::kSize, 4), stripes.size());
    // Nothing lies between the packed data and the directory: once the header has been patched, no
    // data descriptor is written.
    EXPECT_EQ(CentralOffset(zip), local::kName + 8 + Field(zip, local::kPackedSize, 4));
  }
}

TEST(ZipRoundTripTest, OnASinkThatCannotPatchDeflatedEntriesEndInADataDescriptor) {
  const std::string zip = ZipOf<StreamSink>({{"maru.bmp", Stripes(5000), ZipMethod::Deflate}});
  const std::size_t central = CentralOffset(zip);
  // Bit 3, value 8, tells readers that the CRC and the sizes follow the data; the local header
  // holds zero for the size until then.
  EXPECT_EQ(Field(zip, local::kFlags, 2), 8u);
  EXPECT_EQ(Field(zip, local::kSize, 4), 0u);
  // With a single entry the descriptor ends where the directory begins. It is four fields of 4
  // bytes: signature, CRC, packed size and size.
  const std::size_t descriptor = central - 16;
  EXPECT_EQ(zip.substr(descriptor, 4), "PK\7\x08");
  EXPECT_EQ(Field(zip, descriptor + 4, 4), Field(zip, central + central::kCrc, 4));
  EXPECT_EQ(Field(zip, descriptor + 8, 4), Field(zip, central + central::kPackedSize, 4));
  EXPECT_EQ(Field(zip, descriptor + 12, 4), 5000u);
  // The central record repeats the flag although its own values are exact, so the two headers
  // agree.
  EXPECT_EQ(Field(zip, central + central::kFlags, 2), 8u);
}

TEST(ZipRoundTripTest, NamesAreMadeOnAWindowsHostAndFlaggedOnlyWhenUtf8) {
  const std::string zip = ZipOf({kItems[6], kItems[7]});
  const std::size_t first = CentralOffset(zip);
  // Steps over the first record by its fixed part and the length of its name, which holds as long
  // as the record has no extra field or comment.
  const std::size_t second = first + central::kName + kItems[6].name.size();
  EXPECT_EQ(Field(zip, first + central::kMadeBy + 1, 1), 0u);  // MS-DOS and Windows
  // Bit 11 marks the name as UTF-8. The exact comparison also rules out the descriptor flag.
  EXPECT_EQ(Field(zip, first + central::kFlags, 2), 0x800u);
  EXPECT_EQ(Field(zip, second + central::kFlags, 2), 0u);
  // The code page 932 name goes into the zip byte for byte, without being converted.
  EXPECT_EQ(zip.substr(second + central::kName, kItems[7].name.size()), kItems[7].name);
}

TEST(ZipRoundTripTest, AnEmptyZipIsAZip) {
  const std::string zip = ZipOf({});
  // The end record alone, with no entries and no directory before it.
  EXPECT_EQ(zip.size(), 22u);
  EXPECT_EQ(Verdict(zip), "None");
}

// A sink that takes only so many bytes.
class ShortSink : public ByteSink {
 public:
  explicit ShortSink(std::size_t room) : room_(room) {}
  bool Write(const void*, std::size_t size) override {
    // A write that does not fit is refused whole and uses up no room, so a smaller one after it
    // could still succeed.
    if (size > room_) return false;
    room_ -= size;
    return true;
  }

 private:
  std::size_t room_;
};

// A source whose content changes after the first full read, as a file being
// saved meanwhile does; or one that cannot be read.
class ChangingSource : public ByteSource {
 public:
  explicit ChangingSource(bool readable) : readable_(readable) {}
  std::uint64_t Size() const override { return 100'000; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (!readable_) return false;
    std::memset(out, reads_ >= 1 ? 'b' : 'a', size);
    // A pass counts as finished when a read ends exactly at Size(). Until then the content is all
    // 'a', however many blocks it is read in; afterwards it is all 'b'.
    if (offset + size == Size()) ++reads_;
    return true;
  }

 private:
  bool readable_;
  int reads_ = 0;
};

TEST(ZipRoundTripTest, FailuresOfEitherEndAreValues) {
  const std::string stripes = Stripes(300'000);
  // One source serves both rounds of the loop, since each read names its own offset.
  MemorySource picture(stripes);
  for (ZipMethod method : {ZipMethod::Store, ZipMethod::Deflate}) {
    ShortSink sink(1000);
    ZipWriter writer(sink);
    EXPECT_EQ(writer.Add({"maru.bmp", false, method}, picture), ZipError::WriteFailed);
    ChangingSource unreadable(false);
    StringSink memory;
    ZipWriter other(memory);
    EXPECT_EQ(other.Add({"maru.bmp", false, method}, unreadable), ZipError::ReadFailed);
  }
  // Where the local header cannot be patched, a stored entry is read twice.
  ChangingSource changing(true);
  StreamSink stream;
  ZipWriter writer(stream);
  // The local header goes out ahead of the data and needs the CRC, so a first pass has to work it
  // out. That pass sees 'a' and the second, which copies the data, sees 'b', so the entry must be
  // given up and not written with a wrong CRC.
  EXPECT_EQ(writer.Add({"maru.bmp", false, ZipMethod::Store}, changing), ZipError::ReadFailed);

  const std::string zip = ZipOf({{"maru.bmp", Stripes(300'000)}});
  MemorySource source(zip);
  ZipReader reader(source);
  ASSERT_EQ(reader.Open(), ZipError::None);
  ShortSink small(1000);
  // The archive is sound and the sink is what runs out of room, so the error must name the writing
  // side and not the data.
  EXPECT_EQ(reader.Extract(reader.Entries()[0], small), ZipError::WriteFailed);
}

}  // namespace
}  // namespace efx::test
