/*
 * Checks how the 126 lines of a set file are read into a SetTableArray and written back. Read
 * feeds chunks to a SetFileReader, calls Finish and returns the table, which FieldsOf flattens for
 * comparison with a plain list. The reader carries its state from chunk to chunk, so the same
 * input is fed whole, byte by byte and, when short, split at every place. The last test encodes a
 * table and expects the reader to restore it.
 */
#include "setfile/set_file_codec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace efx {
namespace {

std::string Lines(int first, int count) {
  std::string text;
  for (int n = first; n < first + count; ++n) text += "line" + std::to_string(n) + "\r\n";
  return text;
}

// The 126 fields in file order: the given leading ones, the rest empty.
std::vector<std::string> Fields(std::vector<std::string> leading) {
  leading.resize(kSetFileLines);
  return leading;
}

// Goes set by set and field by field, which is the order of the lines in the file.
std::vector<std::string> FieldsOf(const SetTableArray& table) {
  std::vector<std::string> fields;
  for (const EffectSet& set : table) {
    for (const FieldText& field : set.fields) fields.emplace_back(field.View());
  }
  return fields;
}

std::vector<std::string> LineFields(int count) {
  std::vector<std::string> fields;
  for (int n = 0; n < count; ++n) fields.push_back("line" + std::to_string(n));
  return fields;
}

// Starts from the defaults so that a field left unwritten shows.
SetTableArray Read(const std::vector<std::string_view>& chunks) {
  SetTableArray table;
  FillWithDefaults(table);
  SetFileReader reader(table);
  for (std::string_view chunk : chunks) reader.Feed(chunk);
  reader.Finish();
  return table;
}

// The chunks are views into input, so the string behind it must outlive them.
std::vector<std::string_view> ByteByByte(std::string_view input) {
  std::vector<std::string_view> chunks;
  for (std::size_t i = 0; i < input.size(); ++i) chunks.push_back(input.substr(i, 1));
  return chunks;
}

struct ReadCase {
  const char* name;
  std::string input;
  std::vector<std::string> expected;
};

// GoogleTest calls this to print a parameter, so a failed case shows its name.
void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<ReadCase> ReadCases() {
  std::string lfOnly;
  for (int n = 0; n < 40; ++n) lfOnly += "path\\to\\file" + std::to_string(n) + ".bmp\n";
  // The literal is split after \x1A because the c and d that follow would otherwise belong to the
  // hex escape.
  std::string sub8 = Lines(0, 8) + "ab\x1A" + "cd\r\n" + Lines(9, 20);
  std::vector<std::string> upTo8 = LineFields(8);
  upTo8.push_back("ab");
  // A CR ends the line and takes one LF straight after it along; an LF elsewhere is text. A field
  // keeps 255 bytes, and the rest of its line is dropped, not moved to the next field. The byte 1A
  // ends the reading, and the fields after it come out empty.
  return {
      {"EmptyFile", "", Fields({})},
      {"TenLines", Lines(0, 10), Fields(LineFields(10))},
      {"LfOnlyFillsFirstFieldWith255Bytes", lfOnly, Fields({lfOnly.substr(0, 255)})},
      {"LongFirstLineCutNotCarried", std::string(300, 'a') + "\r\nsecond\r\n",
       Fields({std::string(255, 'a'), "second"})},
      {"EndOfTextInLine8EndsAll", sub8, Fields(upTo8)},
      {"LoneCrStartsNextFieldAtOnce", "ab\rcd\r\nef", Fields({"ab", "cd", "ef"})},
      {"LfAfterCrLfIsText", "a\r\n\nb\r\n", Fields({"a", "\nb"})},
      {"TwoCrsGiveEmptyLine", "a\r\rb", Fields({"a", "", "b"})},
      {"CrAtEndOfFile", "a\r", Fields({"a"})},
      {"EndOfTextRightAfterCr", "a\r\x1A\r\nb\r\n", Fields({"a"})},
      {"LastLineWithoutLineEnd", "a\r\nlast", Fields({"a", "last"})},
      {"LinesAfter126thNeverRead", Lines(0, 126) + "line126\r\n", LineFields(126)},
      {"Exactly255Kept", std::string(255, 'x') + "\r\ny", Fields({std::string(255, 'x'), "y"})},
      {"HighAndNulBytesKept", std::string("\x82\xa0\0\xff", 4) + "\r\n",
       Fields({std::string("\x82\xa0\0\xff", 4)})},
  };
}

class SetFileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SetFileReadTest, WholeInputOneByteAtATimeAndEverySplitAgree) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(FieldsOf(Read({c.input})), c.expected) << "one chunk";
  EXPECT_EQ(FieldsOf(Read(ByteByByte(c.input))), c.expected) << "byte by byte";
  std::string_view input = c.input;
  // Inputs of 100 bytes or more skip this loop, as each cut reads the input anew. The empty chunk
  // must not disturb a CR whose LF is still to come.
  for (std::size_t cut = 0; cut <= input.size() && input.size() < 100; ++cut) {
    EXPECT_EQ(FieldsOf(Read({input.substr(0, cut), "", input.substr(cut)})), c.expected)
        << "split at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetFileReadTest, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetFileReaderTest, CrLfSplitAcrossChunksIsOneLineEnd) {
  EXPECT_EQ(FieldsOf(Read({"a\r", "\nb\r", "\n", "c"})), Fields({"a", "b", "c"}));
  EXPECT_EQ(FieldsOf(Read({"a\r", std::string_view(), "\nb"})), Fields({"a", "b"}));
}

TEST(SetFileReaderTest, FeedTellsWhenReadingHasEnded) {
  SetTableArray table;
  SetFileReader afterLines(table);
  EXPECT_TRUE(afterLines.Feed(Lines(0, 125)));
  // This is the 126th line, so the reader is done in the middle of the chunk.
  EXPECT_FALSE(afterLines.Feed("line125\r\nline126\r\n"));
  EXPECT_FALSE(afterLines.Feed("more"));
  afterLines.Finish();
  EXPECT_EQ(FieldsOf(table), LineFields(126));

  // The table still holds the first reader's 126 lines; fields the second one does not reach must
  // end up empty.
  SetFileReader afterEndOfText(table);
  EXPECT_TRUE(afterEndOfText.Feed("x\r\ny"));
  EXPECT_FALSE(afterEndOfText.Feed("z\x1Aw\r\n"));
  EXPECT_FALSE(afterEndOfText.Feed("v\r\n"));
  afterEndOfText.Finish();
  EXPECT_EQ(FieldsOf(table), Fields({"x", "yz"}));
}

TEST(SetFileCodecTest, EncodesDefaultsAs126CrLfLines) {
  SetTableArray table;
  FillWithDefaults(table);
  std::string set =
      "default\r\nseikai.bmp\r\nseikai.wav\r\nmachigai.bmp\r\nmachigai.wav\r\nmascotd.bmp\r\n";
  std::string expected;
  for (int n = 0; n < kSetCount; ++n) expected += set;
  EXPECT_EQ(EncodeSetFile(table), expected);
}

TEST(SetFileCodecTest, EncodeThenReadGivesTheSameTableTemplateIncluded) {
  SetTableArray table;
  for (int line = 0; line < kSetFileLines; ++line) {
    std::string text(static_cast<std::size_t>(line * 37 % 256), static_cast<char>('A' + line % 26));
    if (line % 5 == 0) text += "\n\x82\xa0\xff";
    table[static_cast<std::size_t>(line / kFieldCount)]
        .fields[static_cast<std::size_t>(line % kFieldCount)]
        .Assign(text);
  }
  table[0][Field::SetName].Assign("template");
  // An empty field must still take up a line, or the fields after it would move up by one.
  table[3][Field::WrongSound].Assign("");
  std::string bytes = EncodeSetFile(table);
  EXPECT_EQ(FieldsOf(Read({bytes})), FieldsOf(table));
  EXPECT_EQ(FieldsOf(Read(ByteByByte(bytes))), FieldsOf(table));
}

}  // namespace
}  // namespace efx
