/*
 * Checks the two steps from a raw command line to an action. SplitCommandLine cuts the line into
 * words and leaves out the program's own name; ReadCommand turns such words into an OpenWindow, an
 * ApplyCommand or a BadApplyCommand. The steps are tested apart, so ReadCommand gets word lists
 * written by hand and not the splitter's output. Three of the four tests walk a table of rows and
 * print the row's words when one fails.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace efx {
namespace {

using Words = std::vector<std::wstring>;

// Backslashes count only in front of a quote: each pair gives one backslash, and an odd one left
// over makes the quote a plain character. Three and a quote give one backslash and a quote
// character; four give two backslashes and a quote that opens or closes a quoted part. A doubled
// quote inside a quoted part gives one quote character and ends that part.
TEST(CommandLineTest, SplitsWordsByWindowsRules) {
  struct Case {
    const wchar_t* line;
    Words words;
  };
  // The expected words hold what follows the program's name, so a line with nothing but the name
  // expects an empty list. In the row whose unquoted name has a quote in it, the name ends at the
  // blank after b; the quote after c then opens a part that is not closed, and the rest of the
  // line becomes one word.
  const Case cases[] = {
      {L"efxtune.exe", {}},
      {L"\"C:\\Program Files\\efx\\efxtune.exe\"", {}},
      {L"\"C:\\Program Files\\efxtune.exe\"   \t", {}},
      {L"efxtune.exe \"Z:\\4年 算数\\ソフト 表.nam\"", {L"Z:\\4年 算数\\ソフト 表.nam"}},
      {L"\"C:\\a b\\efxtune.exe\" /apply 3 \\\\server\\share\\4年.nam",
       {L"/apply", L"3", L"\\\\server\\share\\4年.nam"}},
      {L"x  a\tb   c ", {L"a", L"b", L"c"}},
      {L"x \"\"", {L""}},
      {L"x \"a b\"c d", {L"a bc", L"d"}},
      // The examples of the C runtime's documentation.
      {L"x \"a b c\" d e", {L"a b c", L"d", L"e"}},
      {L"x \"ab\\\"c\" \"\\\\\" d", {L"ab\"c", L"\\", L"d"}},
      {L"x a\\\\\\b d\"e f\"g h", {L"a\\\\\\b", L"de fg", L"h"}},
      {L"x a\\\\\\\"b c d", {L"a\\\"b", L"c", L"d"}},
      {L"x a\\\\\\\\\"b c\" d e", {L"a\\\\b c", L"d", L"e"}},
      {L"x a\"b\"\" c d", {L"ab\"", L"c", L"d"}},
      // A folder's trailing backslash before the closing quote.
      {L"x \"C:\\drill\\\\\" 1", {L"C:\\drill\\", L"1"}},
      {L"x \"C:\\drill\\\" 1", {L"C:\\drill\" 1"}},
      {L"x \"unclosed a b", {L"unclosed a b"}},
      {L"x trailing\\", {L"trailing\\"}},
      // The program's name has no backslash rules.
      {L"\"C:\\x\\\\\" a", {L"a"}},
      {L"\"C:\\x\\\" a", {L"a"}},
      // A quoted name ends at its closing quote, a blank after it or not.
      {L"\"C:\\drill\\efxtune.exe\"/apply 3 a.nam", {L"/apply", L"3", L"a.nam"}},
      {L"\"C:\\drill\\efxtune.exe\"\"a b.nam\"", {L"a b.nam"}},
      {L"\"C:\\a b\\efxtune.exe\"x\"y z\"", {L"xy z"}},
      {L"\"\"a", {L"a"}},
      {L"\"C:\\no closing quote\\efxtune.exe /apply 3", {}},
      // An unquoted one ends at its first blank; a quote in it is its own.
      {L"C:\\a\"b c\"\\efxtune.exe d", {L"c\\efxtune.exe d"}},
      {L"efxtune.exe\"/apply 3", {L"3"}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.words) << testing::PrintToString(std::wstring(c.line));
  }
}

TEST(CommandLineTest, ReadsTheWindowWithOrWithoutAFile) {
  EXPECT_FALSE(std::get<OpenWindow>(ReadCommand({})).file);
  const Command one = ReadCommand({L"Z:\\4年 算数\\a.nam"});
  EXPECT_EQ(std::get<OpenWindow>(one).file, L"Z:\\4年 算数\\a.nam");
  // With several files and no switch the first one is opened and the others are dropped without an
  // error.
  const Command dropped = ReadCommand({L"a.nam", L"b.nam"});
  EXPECT_EQ(std::get<OpenWindow>(dropped).file, L"a.nam");
  // Not the switch: a file of that name.
  EXPECT_EQ(std::get<OpenWindow>(ReadCommand({L"/aply", L"3"})).file, L"/aply");
  EXPECT_EQ(std::get<OpenWindow>(ReadCommand({L"apply", L"3"})).file, L"apply");
}

TEST(CommandLineTest, ReadsApplyWithItsNumberAndFile) {
  struct Case {
    Words words;
    int set;
    const wchar_t* file;
    // Rows that leave this out expect the default, which shows that a command without /limit gets
    // kApplyLimitSeconds.
    int limitSeconds = kApplyLimitSeconds;
  };
  const Case cases[] = {
      {{L"/apply", L"3"}, 3, nullptr},
      {{L"-apply", L"0"}, 0, nullptr},
      {{L"/APPLY", L"20"}, 20, nullptr},
      {{L"-ApPlY", L"07", L"a b.nam"}, 7, L"a b.nam"},
      {{L"/apply", L"3", L"\\\\server\\share\\4年.nam"}, 3, L"\\\\server\\share\\4年.nam"},
      {{L"/apply", L"15", L""}, 15, L""},
      {{L"/apply", L"3", L"/limit", L"60"}, 3, nullptr, 60},
      {{L"/apply", L"3", L"a.nam", L"-LIMIT", L"600"}, 3, L"a.nam", 600},
      {{L"/apply", L"3", L"a.nam", L"/Limit", L"1"}, 3, L"a.nam", 1},
  };
  for (const Case& c : cases) {
    const Command command = ReadCommand(c.words);
    // std::get below throws on another alternative, so the test has to stop here if the command
    // was not read as an apply.
    ASSERT_TRUE(std::holds_alternative<ApplyCommand>(command)) << c.words[0] << c.words[1];
    const ApplyCommand& apply = std::get<ApplyCommand>(command);
    EXPECT_EQ(apply.set, c.set);
    EXPECT_EQ(apply.limitSeconds, c.limitSeconds);
    // A missing file and an empty one are different results: the row with an empty third word
    // expects a file that is present and holds no text.
    EXPECT_EQ(apply.file.has_value(), c.file != nullptr);
    if (c.file) {
      EXPECT_EQ(*apply.file, c.file);
    }
  }
}

// The accepted and refused rows together fix the grammar: a set from 0 to 20 in one or two plain
// digits (07 passes, 003 does not), then at most one file, then a limit from 1 to 600 as the last
// pair. A bad apply must give BadApplyCommand and not fall back to opening a window.
TEST(CommandLineTest, RefusesApplyWithABadNumberOrMoreWords) {
  const Words cases[] = {
      {L"/apply"},
      {L"/apply", L"21"},
      {L"/apply", L"-1"},
      {L"/apply", L"+3"},
      {L"/apply", L"３"},
      {L"/apply", L"3.0"},
      {L"/apply", L" 3"},
      {L"/apply", L"100"},
      {L"/apply", L"003"},
      {L"/apply", L""},
      {L"/apply", L"x.nam"},
      {L"/apply", L"x.nam", L"3"},
      {L"/apply", L"3", L"a.nam", L"b.nam"},
      {L"/apply", L"3", L"a.nam", L"/quiet"},
      {L"/apply", L"3", L"/limit"},
      {L"/apply", L"3", L"/limit", L"0"},
      {L"/apply", L"3", L"/limit", L"601"},
      {L"/apply", L"3", L"/limit", L"1000"},
      {L"/apply", L"3", L"/limit", L"10s"},
      {L"/apply", L"3", L"/limit", L"10", L"a.nam"},
      {L"/apply", L"/limit", L"10"},
      {L"/apply", L"3", L"a.nam", L"b.nam", L"/limit", L"10"},
  };
  for (const Words& words : cases) {
    EXPECT_TRUE(std::holds_alternative<BadApplyCommand>(ReadCommand(words)))
        << testing::PrintToString(words);
  }
}

}  // namespace
}  // namespace efx
