// The command line split as Windows' own CommandLineToArgvW splits it (the
// program does not load shell32 to start).
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/command_line.h"

namespace efx {
namespace {

// Gives the words after the program's name, which is words[0] in the array Windows returns.
std::vector<std::wstring> WindowsWords(const wchar_t* line) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(line, &count);
  // A marker word, so that a failed call shows as a mismatch and can't pass for a line with no
  // words.
  if (words == nullptr) return {L"<CommandLineToArgvW failed>"};
  std::vector<std::wstring> afterName(words + 1, words + count);
  // The array and its strings are one block, freed only after the vector has copied them.
  LocalFree(words);
  return afterName;
}

// A backslash before a quote counts only after the name: "C:\x\" a gives the word a, but x
// "C:\drill\" 1 gives the single word C:\drill" 1.
TEST(CommandLineSplitTest, SplitsTheProgramsNameAndWordsAsWindowsDoes) {
  const wchar_t* const lines[] = {
      L"\"C:\\drill\\efxtune.exe\"/apply 3 a.nam",
      L"\"C:\\drill\\efxtune.exe\" /apply 3 a.nam",
      L"\"C:\\drill\\efxtune.exe\"\"a b.nam\"",
      L"\"C:\\a b\\efxtune.exe\"x\"y z\"",
      L"\"\"a",
      L"\"C:\\x\\\\\" a",
      L"\"C:\\x\\\" a",
      L"\"C:\\no closing quote\\efxtune.exe /apply 3",
      L"C:\\a\"b c\"\\efxtune.exe d",
      L"efxtune.exe\"/apply 3",
      L"efxtune.exe \"Z:\\4年 算数\\ソフト 表.nam\"",
      L"x  a\tb   c ",
      L"x \"a b c\" d e",
      L"x \"ab\\\"c\" \"\\\\\" d",
      L"x a\\\\\\b d\"e f\"g h",
      L"x a\\\\\\\"b c d",
      L"x a\\\\\\\\\"b c\" d e",
      L"x \"C:\\drill\\\\\" 1",
      L"x \"C:\\drill\\\" 1",
      L"x trailing\\",
  };
  for (const wchar_t* line : lines) {
    EXPECT_EQ(SplitCommandLine(line), WindowsWords(line))
        << testing::PrintToString(std::wstring(line));
  }
}

}  // namespace
}  // namespace efx
