#include "model/set_file_encoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace efx {
namespace {

struct Decoded {
  SetFileEncoding encoding;
  WideLines lines;
  SetTableArray table;
};

Decoded Decode(std::string_view input, std::size_t chunk) {
  Decoded out{};
  SetFileDecoder decoder(out.table);
  for (std::size_t at = 0; at < input.size(); at += chunk) decoder.Feed(input.substr(at, chunk));
  decoder.Finish();
  out.encoding = decoder.Encoding();
  out.lines = decoder.Lines();
  return out;
}

std::string Utf16(std::u16string_view text, bool little) {
  std::string bytes;
  for (char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

// Line count lines, then what comes after.
std::string Lines(int count, std::string_view line) {
  std::string text;
  for (int n = 0; n < count; ++n) text += std::string(line) + "\r\n";
  return text;
}

// "C:\計算練習\正解.bmp" and "ソフト表" in each encoding.
const std::string kUtf8Path =
    "C:\\\xE8\xA8\x88\xE7\xAE\x97\xE7\xB7\xB4\xE7\xBF\x92\\"
    "\xE6\xAD\xA3\xE8\xA7\xA3.bmp";
const std::string kSjisPath = "C:\\\x8C\x76\x8E\x5A\x97\xFB\x8F\x4B\\\x90\xB3\x89\xF0.bmp";
const std::u16string kWidePath = u"C:\\計算練習\\正解.bmp";
const std::string kUtf8Name = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\xE8\xA1\xA8";

struct EncodingCase {
  const char* name;
  std::string input;
  SetFileEncoding expected;
};

void PrintTo(const EncodingCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<EncodingCase> EncodingCases() {
  using enum SetFileEncoding;
  return {
      {"Empty", "", Ansi},
      {"Ascii", Lines(126, "C:\\drill\\seikai.bmp"), Ansi},
      {"ShiftJis", kSjisPath + "\r\n", Ansi},
      {"Utf8", kUtf8Name + "\r\n" + kUtf8Path + "\r\n", Utf8},
      {"Utf8Mark", "\xEF\xBB\xBF" + kUtf8Path, Utf8},
      {"Utf8MarkAlone", "\xEF\xBB\xBF", Utf8},
      {"Utf8MarkAscii", "\xEF\xBB\xBFseikai.bmp", Utf8},
      {"Utf16LeMark", "\xFF\xFE" + Utf16(kWidePath, true), Utf16Le},
      {"Utf16BeMark", "\xFE\xFF" + Utf16(kWidePath, false), Utf16Be},
      {"HalfAMark", "\xEF\xBB", Ansi},
      // Shift-JIS names that are well-formed UTF-8: half-width katakana
      // begin two-byte sequences (ﾃｸ is "ø", ﾎｼ "μ"), and ﾛｰﾙ一覧 holds a
      // three-byte one after them.
      {"HalfWidthTeku", "C:\\\xC3\xB8.wav\r\n", Ansi},
      {"HalfWidthHoshi", "\xCE\xBC\r\n\xCE\xBC.bmp\r\n", Ansi},
      {"HalfWidthThenKanji", "\xDB\xB0\xD9\x88\xEA\x97\x97.bmp", Ansi},
      // A Latin letter beside Japanese: such a file is read as before.
      {"Utf8WithLatin", kUtf8Path + "\r\nCaf\xC3\xA9.bmp\r\n", Ansi},
      {"Utf8CutAtTheEnd", kUtf8Path + "\xE6\xAD", Ansi},
      {"Utf8CutByALineEnd", kUtf8Path + "\xE6\xAD\r\n", Ansi},
      {"Utf8Overlong", kUtf8Path + "\xC0\xAF", Ansi},
      {"Utf8Surrogate", kUtf8Path + "\xED\xA0\x80", Ansi},
      {"Utf8PastU10FFFF", kUtf8Path + "\xF4\x90\x80\x80", Ansi},
      {"Utf8FourBytes", kUtf8Path + "\xF0\x9F\x8E\xB5.wav", Utf8},
      // What is never read does not count.
      {"Utf8ThenBytesAfterLine126", Lines(126, kUtf8Path) + "\x95\x5C\xFF", Utf8},
      {"Utf8ThenBytesAfterEndOfText", kUtf8Path + "\x1A\x95\x5C", Utf8},
  };
}

class SetFileEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(SetFileEncodingTest, TellsTheEncodingFedWholeOrByteByByte) {
  EXPECT_EQ(Decode(GetParam().input, GetParam().input.size() + 1).encoding, GetParam().expected);
  EXPECT_EQ(Decode(GetParam().input, 1).encoding, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetFileEncodingTest, ::testing::ValuesIn(EncodingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinesCase {
  const char* name;
  std::string input;
  std::vector<std::u16string> leading;  // the rest empty
};

void PrintTo(const LinesCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<LinesCase> LinesCases() {
  const std::string le = "\xFF\xFE";
  const std::u16string longLine(600, u'\x8868');
  std::u16string lines130;
  for (int n = 0; n < 130; ++n) lines130 += u"x\r\n";
  return {
      {"Utf8", kUtf8Name + "\r\n" + kUtf8Path + "\r\n", {u"ソフト表", kWidePath}},
      {"Utf8MarkGoesNoFurther",
       "\xEF\xBB\xBF"
       "a\r\nb",
       {u"a", u"b"}},
      {"Utf8MalformedUnderAMark",
       "\xEF\xBB\xBF"
       "a\xFF"
       "b\xE6\xAD\r\n",
       {u"a\uFFFDb\uFFFD"}},
      {"Utf16Le", le + Utf16(u"a\r\n\x8868\r\n", true), {u"a", u"表"}},
      {"Utf16Be", "\xFE\xFF" + Utf16(u"a\r\n\x8868", false), {u"a", u"表"}},
      {"LoneCrAndLfAsText", le + Utf16(u"a\rb\r\n\nc", true), {u"a", u"b", u"\nc"}},
      {"EndOfTextEndsAll",
       le + Utf16(u"a\r\nb\x1A"
                  u"c\r\nd",
                  true),
       {u"a", u"b"}},
      {"LongLineKeepsItsFirstUnits",
       le + Utf16(longLine + u"\r\nnext", true),
       {longLine.substr(0, kMaxLineUnits), u"next"}},
      {"SurrogatePairKept", "\xEF\xBB\xBF\xF0\x9F\x8E\xB5", {u"\U0001F3B5"}},
      {"OddLastByteDropped", le + Utf16(u"ab", true) + "c", {u"ab"}},
      {"Only126Lines", le + Utf16(lines130, true), std::vector<std::u16string>(126, u"x")},
  };
}

class SetFileLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SetFileLinesTest, FollowsTheLineRulesFedWholeOrByteByByte) {
  WideLines expected;
  std::copy(GetParam().leading.begin(), GetParam().leading.end(), expected.begin());
  for (std::size_t chunk : {GetParam().input.size() + 1, std::size_t{1}, std::size_t{3}}) {
    const Decoded decoded = Decode(GetParam().input, chunk);
    EXPECT_NE(decoded.encoding, SetFileEncoding::Ansi);
    EXPECT_TRUE(decoded.lines == expected) << "chunks of " << chunk;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetFileLinesTest, ::testing::ValuesIn(LinesCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a mark, the table holds the bytes as code page 932 whichever way
// the file is taken.
TEST(SetFileDecoderTest, ReadsAShiftJisFileIntoTheTableAsThePlainReaderDoes) {
  const std::string input = "\x83\x5C\x83\x74\x83\x67\r\n" + kSjisPath + "\r\n";
  const Decoded decoded = Decode(input, 2);
  ASSERT_EQ(decoded.encoding, SetFileEncoding::Ansi);
  EXPECT_EQ(decoded.table[0].fields[0].View(), "\x83\x5C\x83\x74\x83\x67");
  EXPECT_EQ(decoded.table[0].fields[1].View(), kSjisPath);
  EXPECT_EQ(decoded.table[0].fields[2].View(), "");
}

}  // namespace
}  // namespace efx
