/*
 * Checks splitting and joining of paths in code page 932, where the second byte of a two-byte
 * character can be 0x5C, the same value as a backslash. A table of paths with their expected parts
 * runs through the query functions, one test per row, and a separate test builds paths from the
 * shared hard names. Both demand code page 932 first, because the expected values hold only there.
 */
#include "system/ansi_path.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/hard_names.h"

namespace efx {
namespace {

using test::kHardNames;

struct PathCase {
  const char* path;
  // Keeps its closing separator, or the colon alone for "C:x.wav"; empty when the path has
  // neither.
  const char* folder;
  // Starts with the dot and keeps its case; a dot in a folder name, as in "a.b\", does not count.
  const char* extension;
  bool endsInBackslash;
  // False also for "C:x.wav" and "/tmp/x.MID", though neither has both a drive and a root.
  bool relative;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PathCase's namespace.
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.path;
}

class AnsiPathTest : public ::testing::TestWithParam<PathCase> {
 protected:
  // A fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(GetACP(), 932u); }
};

TEST_P(AnsiPathTest, SplitsByCharacterNotByByte) {
  const PathCase& c = GetParam();
  EXPECT_EQ(FolderPart(c.path), c.folder);
  EXPECT_EQ(ExtensionOf(c.path), c.extension);
  EXPECT_EQ(EndsInBackslash(c.path), c.endsInBackslash);
  EXPECT_EQ(IsRelativePath(c.path), c.relative);
}

// 表 "\x95\x5c", ソ "\x83\x5c", 申 "\x90\x5c", ポ "\x83\x7c"; "\xe9" is a
// lead byte, so "\xe9." is one character and no dot.
INSTANTIATE_TEST_SUITE_P(
    Paths, AnsiPathTest,
    ::testing::Values(PathCase{"C:\\\x95\x5c\x83\x5c\\\x83\x5c\x83\x74\x83\x67.nam",
                               "C:\\\x95\x5c\x83\x5c\\", ".nam", false, false},
                      PathCase{"\x97\x5c\x92\xe8\x95\x5c", "", "", false, true},
                      PathCase{"\x90\x5c.wav", "", ".wav", false, true},
                      PathCase{"\x95\x5c\\\x90\x5c", "\x95\x5c\\", "", false, true},
                      PathCase{"Z:\\\x95\x5c", "Z:\\", "", false, false},
                      PathCase{"Z:\\\x95\x5c\\", "Z:\\\x95\x5c\\", "", true, false},
                      PathCase{"Z:\\", "Z:\\", "", true, false}, PathCase{"", "", "", false, true},
                      PathCase{"a.b\\\x83\x7c\x83\x43", "a.b\\", "", false, true},
                      PathCase{"/tmp/x.MID", "/tmp/", ".MID", false, false},
                      PathCase{"C:x.wav", "C:", ".wav", false, false},
                      PathCase{"\\\\host\\share\\\x95\x5c.bmp", "\\\\host\\share\\", ".bmp", false,
                               false},
                      PathCase{"caf\xe9.wav", "", "", false, true},
                      PathCase{"ends in a lone lead \x95", "", "", false, true},
                      PathCase{"\xb6\xde.wav", "", ".wav", false, true}));

TEST(AnsiPathJoinTest, PutsOneBackslashBetweenFolderAndName) {
  ASSERT_EQ(GetACP(), 932u);
  for (const test::HardName& folder : kHardNames) {
    SCOPED_TRACE(folder.label);
    const std::string dir = std::string("Z:\\") + folder.bytes;
    EXPECT_EQ(WithTrailingBackslash(dir), dir + "\\");
    // A separator already there is not doubled.
    EXPECT_EQ(WithTrailingBackslash(dir + "\\"), dir + "\\");
    EXPECT_EQ(PathInFolder(dir, "teacher.ini"), dir + "\\teacher.ini");
    EXPECT_EQ(PathInFolder(dir + "\\", "maru1.bmp"), dir + "\\maru1.bmp");
    // The offset counts bytes from zero: after a 7-byte dir the added backslash sits at 7.
    EXPECT_EQ(LastSeparator(dir + "\\x"), dir.size());
  }
}

}  // namespace
}  // namespace efx
