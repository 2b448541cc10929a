/*
 * Checks how SetFileDecoder tells the encoding of a set file and splits it into lines, and that
 * EncodeUnicodeSetFile writes what the decoder reads back. Decode feeds an input in chunks of a
 * chosen size, calls Finish and gathers the results; the case tables run through it whole and in
 * small chunks, which must agree. A mark at the start settles the encoding. Without one, UTF-8 is
 * chosen for well-formed, likely text beyond ASCII, and the other inputs here count as Ansi.
 */
#include "setfile/set_file_encoding.h"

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
  // The decoder fills out.table while it is fed, so the table must outlive it.
  SetFileDecoder decoder(out.table);
  // Chunk must be above zero, or the loop would not advance. An empty input means no Feed at all,
  // and Finish alone has to settle the result.
  for (std::size_t at = 0; at < input.size(); at += chunk) decoder.Feed(input.substr(at, chunk));
  decoder.Finish();
  // Asked after Finish, because the last bytes can change the answer: a character cut off at the
  // end turns UTF-8 into Ansi.
  out.encoding = decoder.Encoding();
  out.lines = decoder.Lines();
  return out;
}

std::string Utf16(std::u16string_view text, bool little) {
  std::string bytes;
  // Works unit by unit, so a character beyond U+FFFF becomes two surrogates, the high one first in
  // either byte order. U+8868 is written 68 88 when little and 88 68 otherwise.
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
// The second byte of a Shift-JIS character may lie in the ASCII range, here 76, 5A and 4B, so a
// byte seen alone does not tell whether it is a letter.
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
      // A Latin letter beside Japanese.
      {"Utf8WithLatin", kUtf8Path + "\r\nCaf\xC3\xA9.bmp\r\n", Utf8},
      // Decodings a teacher does not write: Hangul, Yi, private use, kanji
      // that code page 932 cannot spell (㐀, 𠮷), a Latin letter alone.
      {"Utf8Hangul", "\xED\x95\x9C\xEA\xB8\x80", Ansi},
      {"Utf8Yi", "\xEA\x80\x80.wav", Ansi},
      {"Utf8PrivateUse", "\xEE\x80\x80", Ansi},
      {"Utf8KanjiBeyondCp932", "\xE3\x90\x80", Ansi},
      {"Utf8KanjiBeyondThePlane", "\xF0\xA0\xAE\xB7", Ansi},
      {"Utf8LatinLetterAlone", "C:\\\xC3\xB8.wav", Ansi},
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

// The same text in each encoding: UTF-8 is taken for UTF-8, Shift-JIS (when
// code page 932 spells it) for Shift-JIS.
struct BothWaysCase {
  const char* name;
  std::string utf8;
  // Empty when there is no such spelling; the test then stops after its UTF-8 half.
  std::string shiftJis;
};

void PrintTo(const BothWaysCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<BothWaysCase> BothWaysCases() {
  // Well-formed bytes are not enough to tell the two apart. The Shift-JIS bytes of 莉子, E4 BB 8E
  // 71, are also good UTF-8, U+4ECE followed by q, and must still come out as Ansi. Some literals
  // are split because the next letter is a hex digit, as with the C after \x83.
  return {
      {"MaruBatsuQuiz", "\xE2\x97\x8B\xC3\x97\xE3\x82\xAF\xE3\x82\xA4\xE3\x82\xBA",
       "\x81\x9B\x81~\x83N\x83"
       "C\x83Y"},                                                                  // ○×クイズ
      {"Degrees", "30\xC2\xB0", "30\x81\x8B"},                                     // 30°
      {"Divide", "\xE3\x82\x8F\xE3\x82\x8B\xC3\xB7", "\x82\xED\x82\xE9\x81\x80"},  // わる÷
      {"Cafe", "caf\xC3\xA9", {}},                                                 // café
      {"CafeNoteDashWave", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5 \xE2\x80\x94 \xE3\x80\x9C", {}},
      {"Riko", "\xE8\x8E\x89\xE5\xAD\x90", "\xE4\xBB\x8Eq"},                           // 莉子
      {"Rinko", "\xE5\x87\x9C\xE5\xAD\x90", "\xEA\xA3\x8Eq"},                          // 凜子
      {"YoukoHaruka", "\xE9\x81\x99\xE5\xAD\x90", "\xEA\xA1\x8Eq"},                    // 遙子
      {"YoukoTama", "\xE7\x91\xA4\xE5\xAD\x90", "\xEA\xA2\x8Eq"},                      // 瑤子
      {"Rinto", "\xE5\x87\x9C\xE6\x96\x97", "\xEA\xA3\x93l"},                          // 凜斗
      {"Rino", "\xE8\x8E\x89\xE4\xB9\x83", "\xE4\xBB\x94T"},                           // 莉乃
      {"Haruto", "\xE9\x81\x99\xE4\xBA\xBA", "\xEA\xA1\x90l"},                         // 遙人
      {"Rinnosuke", "\xE5\x87\x9C\xE4\xB9\x8B\xE4\xBB\x8B", "\xEA\xA3\x94V\x89\xEE"},  // 凜之介
      {"RinkoPath", "C:\\drill\\\xE5\x87\x9C\xE5\xAD\x90.wav",
       "C:\\drill\\\xEA\xA3\x8Eq.wav"},  // C:\drill\凜子.wav
      {"DrillPath", kUtf8Path, kSjisPath},
      {"Sofuto", kUtf8Name, "\x83\\\x83t\x83g\x95\\"},  // ソフト表
      {"Pi", "\xE5\x86\x86\xE5\x91\xA8\xE7\x8E\x87\xCF\x80",
       "\x89~\x8E\xFC\x97\xA6\x83\xCE"},  // 円周率π
      // A math teacher's Greek letters beside digits, marks and spaces, and
      // a name with a letter code page 932 lacks.
      {"PiWithSpace", "\xE5\x86\x86\xE5\x91\xA8\xE7\x8E\x87 \xCF\x80",
       "\x89~\x8E\xFC\x97\xA6 \x83\xCE"},                                 // 円周率 π
      {"TwoPi", "2\xCF\x80", "2\x83\xCE"},                                // 2π
      {"Theta", "\xCE\xB8=30\xC2\xB0", "\x83\xC6=30\x81\x8B"},            // θ=30°
      {"AlphaPlusBeta", "\xCE\xB1+\xCE\xB2", "\x83\xBF+\x83\xC0"},        // α+β
      {"ThreeAlpha", "3\xCE\xB1", "3\x83\xBF"},                           // 3α
      {"Ohm", "100\xCE\xA9", "100\x83\xB6"},                              // 100Ω
      {"UmlautName", "\xC3\xA4.wav", {}},                                 // ä.wav
      {"Greek", "\xCE\xB1\xCE\xB2\xCE\xB3", "\x83\xBF\x83\xC0\x83\xC1"},  // αβγ
      {"Cyrillic", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
       "\x84M\x84\x80\x84\x83\x84{\x84r\x84p"},  // Москва
      {"PlusMinusEnDash",
       "\xC2\xB1"
       "5 \xE2\x80\x93 10",
       {}},  // ±5 – 10
      {"Note", "\xE2\x99\xAA\xE3\x81\x8A\xE3\x82\x93\xE3\x81\x8C\xE3\x81\x8F",
       "\x81\xF4\x82\xA8\x82\xF1\x82\xAA\x82\xAD"},  // ♪おんがく
      {"Kome", "\xE2\x80\xBB\xE3\x81\xA1\xE3\x82\x85\xE3\x81\x86\xE3\x81\x84",
       "\x81\xA6\x82\xBF\x82\xE3\x82\xA4\x82\xA2"},  // ※ちゅうい
      {"FullWidth", "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\x91",
       "\x82`\x82"
       "a\x82P"},  // ＡＢ１
      // Half-width katakana: ﾃｸ is "ø", ﾎｼ "μ" standing alone, and ﾛｰﾙ一覧
      // holds Arabic.
      {"HalfWidthTeku", "\xEF\xBE\x83\xEF\xBD\xB8", "\xC3\xB8"},
      {"HalfWidthHoshi", "\xEF\xBE\x8E\xEF\xBD\xBC", "\xCE\xBC\r\n\xCE\xBC.bmp"},
      {"HalfWidthThenKanji", "\xEF\xBE\x9B\xEF\xBD\xB0\xEF\xBE\x99\xE4\xB8\x80\xE8\xA6\xA7",
       "\xDB\xB0\xD9\x88\xEA\x97\x97.bmp"},
  };
}

class BothWaysTest : public ::testing::TestWithParam<BothWaysCase> {};

TEST_P(BothWaysTest, TakesUtf8ForUtf8AndShiftJisForShiftJis) {
  // Each text is judged alone and then behind a path in the same encoding, which gives the decoder
  // more to go by.
  for (const std::string& line : {GetParam().utf8, kUtf8Path + "\r\n" + GetParam().utf8}) {
    // The chunk is one byte longer than the line with its CR LF, so everything goes in at once.
    // The call below feeds single bytes and leaves the line end out, so the text's last character
    // is also the end of input.
    EXPECT_EQ(Decode(line + "\r\n", line.size() + 3).encoding, SetFileEncoding::Utf8) << line;
    EXPECT_EQ(Decode(line, 1).encoding, SetFileEncoding::Utf8) << line;
  }
  if (GetParam().shiftJis.empty()) return;
  for (const std::string& line : {GetParam().shiftJis, kSjisPath + "\r\n" + GetParam().shiftJis}) {
    EXPECT_EQ(Decode(line + "\r\n", line.size() + 3).encoding, SetFileEncoding::Ansi) << line;
    EXPECT_EQ(Decode(line, 1).encoding, SetFileEncoding::Ansi) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BothWaysTest, ::testing::ValuesIn(BothWaysCases()),
                         [](const auto& info) { return std::string(info.param.name); });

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
  // This character is one UTF-16 unit but three bytes in UTF-8, so longUtf8 has 1800 bytes. Both
  // forms are expected to be cut at kMaxLineUnits: the limit counts units, not bytes.
  const std::u16string longLine(600, u'\x8868');
  std::string longUtf8;
  for (int n = 0; n < 600; ++n) longUtf8 += "\xE8\xA1\xA8";
  const std::u16string longAscii(kMaxLineUnits, u'a');
  std::u16string lines130;
  for (int n = 0; n < 130; ++n) lines130 += u"x\r\n";
  // Under a mark, malformed bytes no longer change the encoding: FF and the cut-off E6 AD become
  // one U+FFFD each. The part of a long line that is not kept still counts for 1A, which ends the
  // reading there, so "next" does not appear. In UTF-16 a single byte left at the end is dropped.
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
      {"Utf8LongLineKeepsItsFirstUnits",
       "\xEF\xBB\xBF" + longUtf8 + "\r\nnext",
       {longLine.substr(0, kMaxLineUnits), u"next"}},
      {"Utf8UnmarkedLongLine",
       longUtf8 + "\r\n" + kUtf8Name,
       {longLine.substr(0, kMaxLineUnits), u"ソフト表"}},
      // The rest of a long line is skipped to its CR, and no further.
      {"Utf8LongAsciiLineThenNext",
       "\xEF\xBB\xBF" + std::string(600, 'a') + "\r\nb\xE8\xA1\xA8\r\nc",
       {longAscii, u"b表", u"c"}},
      {"Utf8LongLineEndOfText",
       "\xEF\xBB\xBF" + longUtf8 + "\x1A\r\nnext",
       {longLine.substr(0, kMaxLineUnits)}},
      {"SurrogatePairKept", "\xEF\xBB\xBF\xF0\x9F\x8E\xB5", {u"\U0001F3B5"}},
      {"OddLastByteDropped", le + Utf16(u"ab", true) + "c", {u"ab"}},
      {"Only126Lines", le + Utf16(lines130, true), std::vector<std::u16string>(126, u"x")},
  };
}

class SetFileLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SetFileLinesTest, FollowsTheLineRulesFedWholeOrByteByByte) {
  WideLines expected;
  // The lines not given stay empty, so stray text in a later line fails the comparison. A case
  // must not give more lines than WideLines has, as std::copy does not check.
  std::copy(GetParam().leading.begin(), GetParam().leading.end(), expected.begin());
  // Chunks of three bytes do not line up with the two-byte units of UTF-16, so some units fall
  // across two chunks.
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
  // Chunks of two bytes split the path's first kanji, 8C 76: its halves are bytes 11 and 12 of the
  // input, counted from 0.
  const Decoded decoded = Decode(input, 2);
  ASSERT_EQ(decoded.encoding, SetFileEncoding::Ansi);
  EXPECT_EQ(decoded.table[0].fields[0].View(), "\x83\x5C\x83\x74\x83\x67");
  EXPECT_EQ(decoded.table[0].fields[1].View(), kSjisPath);
  EXPECT_EQ(decoded.table[0].fields[2].View(), "");
}

// What is written in a Unicode encoding reads back as the same lines, in the
// same encoding, with a mark where it had one. UTF-8 without a mark gets one
// only when its text would be taken for Shift-JIS ("ø" alone).
TEST(EncodeUnicodeSetFileTest, ReadsBackAsItWasWritten) {
  struct Case {
    SetFileEncoding encoding;
    // Whether the caller asks for a mark.
    bool mark;
    std::u16string first;
    // Whether the file has one in the end: UTF-16 gets it even when it was not asked for.
    bool marked;
  };
  const Case cases[] = {
      {SetFileEncoding::Utf8, false, u"Caf\u00e9 \U0001F3B5 \u2014 \u301c", false},
      {SetFileEncoding::Utf8, true, u"Caf\u00e9", true},
      // Read on the whole: the last line's 凜子 is no Shift-JIS.
      {SetFileEncoding::Utf8, false, u"\u00f8", false},
      {SetFileEncoding::Utf16Le, false, u"\U0001F3B5\u8868", true},
      {SetFileEncoding::Utf16Be, true, u"\U0001F3B5\u8868", true},
  };
  for (const Case& c : cases) {
    WideLines lines;
    lines[0] = c.first;
    lines[1] = u"gone\\caf\u00e9.wav";
    // The lines between stay empty and must still be written, or this text would come back in an
    // earlier line.
    lines[125] = u"\u51DC\u5B50";
    const std::string bytes = EncodeUnicodeSetFile(lines, c.encoding, c.mark);
    SetTableArray table;
    SetFileDecoder decoder(table);
    decoder.Feed(bytes);
    decoder.Finish();
    EXPECT_EQ(decoder.Encoding(), c.encoding);
    EXPECT_EQ(decoder.Marked(), c.marked);
    EXPECT_TRUE(decoder.Lines() == lines);
  }
  // Beside nothing but ASCII, "ø" alone would read as Shift-JIS ﾃｸ.
  WideLines alone;
  alone[0] = u"\u00f8";
  EXPECT_EQ(EncodeUnicodeSetFile(alone, SetFileEncoding::Utf8, false).substr(0, 3), "\xEF\xBB\xBF");
  WideLines ascii;
  ascii[0] = u"seikai.bmp";
  // ASCII text gets no mark, although such a file reads back as Ansi: its bytes are the same in
  // both encodings.
  EXPECT_EQ(EncodeUnicodeSetFile(ascii, SetFileEncoding::Utf8, false).substr(0, 12),
            "seikai.bmp\r\n");
}

}  // namespace
}  // namespace efx
