// Hostile and damaged zips, each made from a sound one, and the refusal each
// must end in.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/zip_bytes.h"

namespace efx::test {
namespace {

// With an 8-byte name these 5000 bytes, stored, give offsets that can be worked out by hand: the
// data runs from 38 to 5038, the directory to 5092 and the end record to 5114. The false values in
// the cases below are picked against these bounds.
const std::string kPicture(5000, 'p');
// One mebibyte that deflates to a small fraction of itself, as a zip bomb does. The cases with a
// false declared size are built on it.
const std::string kZeros(1 << 20, '\0');

std::string Stored(const std::string& name = "maru.bmp") {
  return ZipOf({{name, kPicture, ZipMethod::Store}});
}
// Written as to a pipe: the local header defers to the data descriptor, so
// only the central record says what the data must come to.
std::string Deflated(const std::string& content = kPicture) {
  return ZipOf<StreamSink>({{"maru.bmp", content, ZipMethod::Deflate}});
}

// Changes one field in both headers of a one-entry zip.
std::string BothHeaders(std::string zip, std::size_t localAt, std::size_t centralAt, int size,
                        std::uint32_t value) {
  // The only local header starts the file, so localAt is already a file offset, while centralAt
  // counts from the central record. Overwriting a field moves no bytes, so the directory is still
  // found after this first change.
  SetField(zip, localAt, size, value);
  SetField(zip, CentralOffset(zip) + centralAt, size, value);
  return zip;
}

// On a zip from Deflated the local header leaves the sizes and the CRC open, so a change here is
// measured against the unpacked data and not against that header.
std::string Central(std::string zip, std::size_t at, int size, std::uint32_t value) {
  SetField(zip, CentralOffset(zip) + at, size, value);
  return zip;
}

// Leaves the central record as it was, so the entry's two headers contradict each other.
std::string Local(std::string zip, std::size_t at, int size, std::uint32_t value) {
  SetField(zip, at, size, value);
  return zip;
}

std::string EndField(std::string zip, std::size_t at, int size, std::uint32_t value) {
  SetField(zip, EndOffset(zip) + at, size, value);
  return zip;
}

// Two central records that both point at the first entry's local header.
std::string SharedLocalHeader() {
  std::string zip =
      ZipOf({{"a.bmp", kPicture, ZipMethod::Store}, {"b.bmp", kPicture, ZipMethod::Store}});
  // Steps over the first central record: its fixed part and the 5 bytes of "a.bmp". Two entries of
  // 5035 bytes put the directory at 10070 and this second record at 10121.
  const std::size_t second = CentralOffset(zip) + central::kName + 5;
  // The local header of a.bmp lies at offset 0. The changed record still says b.bmp, yet the
  // verdict wanted is Overlap, not LocalHeaderDiffers.
  SetField(zip, second + central::kLocalOffset, 4, 0);
  return zip;
}

// The zip is made by a function, so it is built when its test runs and the table holds no
// archives.
struct HostileCase {
  // Becomes part of the test's name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores.
  const char* label;
  std::function<std::string()> make;
  const char* verdict;
  ZipLimits limits = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the label where it would otherwise
// dump the bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.label;
}

class HostileZipTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileZipTest, IsRefusedForWhatItIs) {
  // Compares the exact verdict: a zip that is refused, but for another reason than the one its
  // case names, fails too.
  EXPECT_EQ(Verdict(GetParam().make(), GetParam().limits), GetParam().verdict);
}

// Guards the cases: if a base zip were itself refused, a case could pass without its change having
// any effect. The parameterised tests are registered as Zips/HostileZipTest, so this plain test
// can share the bare name.
TEST(HostileZipTest, TheSoundOnesTheCasesAreMadeFromPass) {
  EXPECT_EQ(Verdict(Stored()), "None");
  EXPECT_EQ(Verdict(Deflated()), "None");
  EXPECT_EQ(Verdict(Deflated(kZeros)), "None");
  EXPECT_EQ(Verdict(ZipOf({{"a.bmp", kPicture, ZipMethod::Store}, {"b.bmp", kPicture}})), "None");
}

// Sets two caps and leaves any other limit at its default.
ZipLimits Limits(std::size_t entries, std::uint64_t total) {
  ZipLimits limits;
  limits.maxEntries = entries;
  limits.maxTotalSize = total;
  return limits;
}

// Where a case must get past the comparison of the two headers, it changes both alike; where that
// comparison is the point, it changes the local one alone.
INSTANTIATE_TEST_SUITE_P(
    Zips, HostileZipTest,
    testing::Values(
        HostileCase{"AbsoluteName", [] { return Stored("/etc/maru.bmp"); }, "UnsafeName"},
        HostileCase{"BackslashAbsolute", [] { return Stored("\\Windows\\maru.bmp"); },
                    "UnsafeName"},
        HostileCase{"Drive", [] { return Stored("C:/Users/maru.bmp"); }, "UnsafeName"},
        HostileCase{"Server", [] { return Stored("//server/share/maru.bmp"); }, "UnsafeName"},
        HostileCase{"DotDot", [] { return Stored("set/../../maru.bmp"); }, "UnsafeName"},
        HostileCase{"DotDotBackslash", [] { return Stored("..\\maru.bmp"); }, "UnsafeName"},
        HostileCase{"DeviceName", [] { return Stored("set/con.bmp"); }, "UnsafeName"},
        HostileCase{"DevicePort", [] { return Stored("COM1"); }, "UnsafeName"},
        HostileCase{"Stream", [] { return Stored("maru.bmp:hidden"); }, "UnsafeName"},
        HostileCase{"BadCrc",
                    [] {
                      // Flipping the lowest bit of the true CRC is sure to give a wrong one. Both
                      // headers then agree, and the data alone can show the error.
                      return BothHeaders(Stored(), local::kCrc, central::kCrc, 4,
                                         Field(Stored(), local::kCrc, 4) ^ 1);
                    },
                    "BadCrc"},
        HostileCase{"BadCrcAfterDescriptor",
                    [] { return Central(Deflated(), central::kCrc, 4, 0x12345678); }, "BadCrc"},
        HostileCase{"LocalSizeDiffers", [] { return Local(Stored(), local::kSize, 4, 4000); },
                    "LocalHeaderDiffers"},
        HostileCase{"LocalPackedSizeDiffers",
                    [] { return Local(Stored(), local::kPackedSize, 4, 6000); },
                    "LocalHeaderDiffers"},
        HostileCase{"LocalCrcDiffers", [] { return Local(Stored(), local::kCrc, 4, 1); },
                    "LocalHeaderDiffers"},
        HostileCase{"LocalMethodDiffers", [] { return Local(Stored(), local::kMethod, 2, 8); },
                    "LocalHeaderDiffers"},
        HostileCase{"LocalNameDiffers", [] { return Local(Stored(), local::kName, 1, 'n'); },
                    "LocalHeaderDiffers"},
        HostileCase{"BombDeclaresLess",
                    [] { return Central(Deflated(kZeros), central::kSize, 4, 1000); }, "TooLong"},
        HostileCase{"DeclaresMore",
                    [] { return Central(Deflated(kZeros), central::kSize, 4, (1 << 20) + 1); },
                    "TooShort"},
        HostileCase{"DamagedDeflate",
                    [] {
                      std::string zip = Deflated();
                      // The name takes 8 bytes, so this is the first byte of the deflate stream.
                      // Deflate reads from the low bit: 1 marks a final block, and the next two
                      // bits, 11, are its type.
                      zip[local::kName + 8] = '\xFF';  // a block of the reserved type 3
                      return zip;
                    },
                    "BadData"},
        HostileCase{"TooManyEntries",
                    [] {
                      // Three bytes in all stay far below the cap of 1000, so the count of 3
                      // against 2 is what must trip.
                      return ZipOf({{"a.bmp", "a"}, {"b.bmp", "b"}, {"c.bmp", "c"}});
                    },
                    "TooManyEntries", Limits(2, 1000)},
        HostileCase{"TotalSizeCap",
                    [] {
                      // Two entries are well within the 10 allowed, but 5000 + 5000 is one byte
                      // over 9999.
                      return ZipOf({{"a.bmp", kPicture}, {"b.bmp", kPicture}});
                    },
                    "TooLarge", Limits(10, 9999)},
        HostileCase{"Truncated", [] { return Stored().substr(0, 3000); }, "NotAZip"},
        HostileCase{"TruncatedInTheEndRecord",
                    [] { return Stored().substr(0, Stored().size() - 1); }, "NotAZip"},
        HostileCase{"DataRunsIntoTheDirectory",
                    [] {
                      // Past the directory's start, not past the file's end.
                      std::string zip =
                          BothHeaders(Stored(), local::kSize, central::kSize, 4, 5050);
                      // A stored entry is as long packed as unpacked, so both sizes move together.
                      // The data would end at 38 + 5050 = 5088, past the directory's start at 5038
                      // but short of the file's end at 5114.
                      return BothHeaders(zip, local::kPackedSize, central::kPackedSize, 4, 5050);
                    },
                    "Overlap"},
        HostileCase{"DataRunsPastTheFile",
                    [] {
                      // Large enough to leave the file, yet below the all-ones value that the
                      // Zip64Sizes case uses, so the verdict stays OutsideFile.
                      std::string zip =
                          BothHeaders(Stored(), local::kSize, central::kSize, 4, 0x7FFFFFF0);
                      return BothHeaders(zip, local::kPackedSize, central::kPackedSize, 4,
                                         0x7FFFFFF0);
                    },
                    "OutsideFile"},
        HostileCase{"LocalExtraFieldRunsPastTheData",
                    [] { return Local(Stored(), local::kExtraBytes, 2, 2000); }, "OutsideFile"},
        HostileCase{"EntriesShareALocalHeader", SharedLocalHeader, "Overlap"},
        HostileCase{"DirectoryOverlapsTheEndRecord",
                    [] {
                      const std::string zip = Stored();
                      // The directory of 54 bytes claims 58 and so would end at 5096, four bytes
                      // into the end record at 5092.
                      return EndField(zip, end::kDirectorySize, 4,
                                      Field(zip, EndOffset(zip) + end::kDirectorySize, 4) + 4);
                    },
                    "Overlap"},
        HostileCase{"DirectoryStartsInTheData",
                    [] {
                      const std::string zip = Stored();
                      // The offset becomes 4938, among the picture's bytes, where no central
                      // record begins. The size is unchanged, so the directory does not reach into
                      // the end record.
                      return EndField(zip, end::kDirectoryOffset, 4, CentralOffset(zip) - 100);
                    },
                    "BadDirectory"},
        HostileCase{"Encrypted",
                    [] { return BothHeaders(Stored(), local::kFlags, central::kFlags, 2, 1); },
                    "Encrypted"},
        HostileCase{"UnknownMethod",
                    [] { return BothHeaders(Stored(), local::kMethod, central::kMethod, 2, 12); },
                    "UnknownMethod"},
        HostileCase{"Zip64", [] { return EndField(Stored(), end::kEntries, 2, 0xFFFF); }, "Zip64"},
        HostileCase{"Zip64Sizes", [] { return Central(Stored(), central::kSize, 4, 0xFFFFFFFF); },
                    "Zip64"},
        HostileCase{"MultiDisk", [] { return EndField(Stored(), end::kDisk, 2, 1); }, "MultiDisk"},
        HostileCase{"EntryOnAnotherDisk", [] { return Central(Stored(), central::kDisk, 2, 1); },
                    "MultiDisk"},
        HostileCase{"CountDisagrees",
                    [] {
                      std::string zip = EndField(Stored(), end::kEntries, 2, 2);
                      // Both counts are raised to 2, so they agree with each other and are
                      // contradicted by the directory alone, which holds one record.
                      return EndField(zip, end::kEntriesHere, 2, 2);
                    },
                    "BadDirectory"},
        HostileCase{"NotAZip", [] { return std::string(100, 'x'); }, "NotAZip"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace efx::test
