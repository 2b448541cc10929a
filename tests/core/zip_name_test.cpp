/*
 * Feeds entry names to SafeEntryPath and checks that each is either split into the expected parts
 * or refused. One parameterised test serves two tables, and an empty list of parts in a row means
 * that refusal is expected. The flag beside a name says whether its bytes are to be read as UTF-8
 * or as code page 932, which decides whether a byte such as 0x5C is a separator or half of a
 * character.
 */
#include "archive/zip_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace efx {
namespace {

// Code page 932 bytes whose second byte is "\" or "|".
constexpr const char* kSofuto = "\x83\x5c\x83\x74\x83\x67";          // ソフト
// The whole name is one character that ends in 0x5C, so a bytewise search would take its second
// half for a trailing separator.
constexpr const char* kHyou = "\x95\x5c";                            // 表
// Here the second byte is 0x7C, which on its own is the pipe that the LonePipe case wants refused.
constexpr const char* kPointo = "\x83\x7c\x83\x43\x83\x93\x83\x67";  // ポイント
// Half-width kana take one byte each. None of them is a lead byte, so a backslash that follows is
// a real separator.
constexpr const char* kKana = "\xb6\xde\xaf\xba\xb3";                // ｶﾞｯｺｳ, half-width

// The name is a std::string and not a C string, so that a row can hold a zero byte inside it.
struct NameCase {
  const char* label;
  std::string name;
  bool utf8;
  std::vector<std::string> parts;  // empty: refused
  // Expected to be true where the name ends in a separator: "set/" gives the one part "set" and
  // this flag.
  bool folder = false;
};

// Prints the label in failure messages, since many of the names hold bytes that would not read as
// text.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.label;
}

class ZipNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ZipNameTest, IsTakenApartOrRefused) {
  const NameCase& c = GetParam();
  const auto path = SafeEntryPath(c.name, c.utf8);
  if (c.parts.empty()) {
    EXPECT_FALSE(path.has_value());
  } else {
    // Must stop the test here, as the next lines dereference the optional.
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->parts, c.parts);
    EXPECT_EQ(path->folder, c.folder);
  }
}

const std::string kSofutoBmp = std::string(kSofuto) + ".bmp";
// Holds 0x5C twice, each time as a second byte, the last time at the very end. It must come back
// as one part and not as a folder.
const std::string kSetFolder = std::string(kHyou) + kSofuto;

// The near misses matter as much as the plain names: "console" and "comet.wav" merely begin like
// devices, and COM10 has one digit too many to be COM1.
INSTANTIATE_TEST_SUITE_P(
    Safe, ZipNameTest,
    testing::Values(
        NameCase{"Plain", "maru1.bmp", false, {"maru1.bmp"}},
        NameCase{"OneFolderDeep", "set/maru1.bmp", false, {"set", "maru1.bmp"}},
        NameCase{"OldToolsBackslash", "set\\sub\\a.wav", false, {"set", "sub", "a.wav"}},
        NameCase{"Folder", "set/", false, {"set"}, true},
        NameCase{"DotInside", ".hidden/a.b.c", false, {".hidden", "a.b.c"}},
        NameCase{"DeviceInsideAWord", "console/comet.wav", false, {"console", "comet.wav"}},
        NameCase{"Com10", "COM10.txt", false, {"COM10.txt"}},
        NameCase{
            "SecondByteBackslash", kSetFolder + "/" + kSofutoBmp, false, {kSetFolder, kSofutoBmp}},
        NameCase{"EndsInSecondByteBackslash", kSetFolder, false, {kSetFolder}},
        NameCase{"SecondBytePipe",
                 std::string(kPointo) + ".wav",
                 false,
                 {std::string(kPointo) + ".wav"}},
        NameCase{"HalfWidthKana", std::string(kKana) + "\\a", false, {kKana, "a"}},
        NameCase{"Utf8",
                 "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88/\xe8\xa1\xa8.bmp",
                 true,
                 {"\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88", "\xe8\xa1\xa8.bmp"}},
        NameCase{"Utf8FourBytes", "\xf0\x9f\x90\xb1.png", true, {"\xf0\x9f\x90\xb1.png"}}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// Device names are refused in either case and with anything after the first dot, so "nul.tar.gz"
// and "con .bmp" fall too. Malformed text is refused before it can hide something: C0 AF is an
// overlong slash, ED A0 80 a surrogate, and F4 90 80 80 would be U+110000, one past the last code
// point. In "\x95/a" the slash cannot be the second byte of a character.
INSTANTIATE_TEST_SUITE_P(
    Refused, ZipNameTest,
    testing::Values(
        NameCase{"Empty", "", false, {}}, NameCase{"Slash", "/a.bmp", false, {}},
        NameCase{"Backslash", "\\a.bmp", false, {}}, NameCase{"Drive", "C:a.bmp", false, {}},
        NameCase{"DrivePath", "c:\\a.bmp", false, {}},
        NameCase{"Server", "//host/share/a.bmp", false, {}},
        NameCase{"ServerBackslash", "\\\\host\\share\\a.bmp", false, {}},
        NameCase{"DotDot", "..", false, {}}, NameCase{"DotDotInside", "a/../../b", false, {}},
        NameCase{"DotDotBackslash", "a\\..\\b", false, {}},
        NameCase{"DotDotSpace", "a/.. /b", false, {}}, NameCase{"Dot", "./a", false, {}},
        NameCase{"TrailingDot", "a./b", false, {}}, NameCase{"TrailingSpace", "a ", false, {}},
        NameCase{"EmptyPart", "a//b", false, {}}, NameCase{"TwoTrailingSlashes", "a//", false, {}},
        NameCase{"Con", "CON", false, {}}, NameCase{"ConLower", "set/con", false, {}},
        NameCase{"ConExtension", "Con.txt", false, {}},
        NameCase{"ConSpaceExtension", "con .bmp", false, {}},
        NameCase{"ConTwoExtensions", "nul.tar.gz", false, {}},
        NameCase{"Prn", "prn.wav", false, {}}, NameCase{"Aux", "a/AUX", false, {}},
        NameCase{"Com1", "com1.bmp", false, {}}, NameCase{"Com9", "COM9", false, {}},
        NameCase{"Lpt1", "LPT1.txt", false, {}}, NameCase{"ConIn", "CONIN$", false, {}},
        NameCase{"ComSuperscript", "COM\xc2\xb9.txt", true, {}},
        NameCase{"Stream", "a.bmp:zone", false, {}},
        NameCase{"StreamUtf8", "a.bmp:$DATA", true, {}}, NameCase{"Control", "a\tb.bmp", false, {}},
        NameCase{"Nul", std::string("a\0b", 3), false, {}},
        NameCase{"Wildcard", "a*.bmp", false, {}}, NameCase{"LonePipe", "a|b", false, {}},
        NameCase{"LoneLeadByte", std::string("a") + "\x95", false, {}},
        NameCase{"LeadThenSlash", "\x95/a", false, {}}, NameCase{"NotCp932", "\xa0.bmp", false, {}},
        NameCase{"NotCp932High", "\xfd.bmp", false, {}},
        NameCase{"Cp932NotUtf8", kSofutoBmp, true, {}},
        NameCase{"Utf8Overlong", "\xc0\xaf..", true, {}},
        NameCase{"Utf8Surrogate", "\xed\xa0\x80.bmp", true, {}},
        NameCase{"Utf8Cut", "\xe3\x82", true, {}},
        NameCase{"Utf8C1Control", "a\xc2\x85.bmp", true, {}},
        NameCase{"Utf8BeyondUnicode", "\xf4\x90\x80\x80", true, {}}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace efx
