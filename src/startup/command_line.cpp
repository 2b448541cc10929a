#include "startup/command_line.h"

#include <algorithm>
#include <cstddef>

namespace efx {
namespace {

constexpr int kLastSet = 20;

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// The program's name, as Windows finds it: a quoted one ends at its closing
// quote, a blank after it or not; another at its first blank. Nothing is
// escaped and no other quote counts.
std::size_t SkipProgramName(std::wstring_view line) {
  if (!line.empty() && line.front() == L'"') {
    const std::size_t closing = line.find(L'"', 1);
    return closing == std::wstring_view::npos ? line.size() : closing + 1;
  }
  std::size_t at = 0;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  return at;
}

// Reads the word that begins at `at` (not a blank); returns where it ended.
std::size_t ReadWord(std::wstring_view line, std::size_t at, std::wstring& word) {
  bool quoted = false;
  while (at < line.size() && (quoted || !IsBlank(line[at]))) {
    std::size_t slashes = 0;
    for (; at < line.size() && line[at] == L'\\'; ++at) ++slashes;
    if (at == line.size() || line[at] != L'"') {
      word.append(slashes, L'\\');
      if (slashes == 0) word += line[at++];
      continue;
    }
    word.append(slashes / 2, L'\\');
    ++at;
    if (slashes % 2 == 1) {
      word += L'"';
    } else if (quoted && at < line.size() && line[at] == L'"') {
      word += L'"';
      ++at;
      quoted = false;
    } else {
      quoted = !quoted;
    }
  }
  return at;
}

wchar_t AsciiLower(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// "/name" or "-name", any case.
bool IsSwitch(const std::wstring& word, std::wstring_view name) {
  if (word.size() != name.size() + 1 || (word[0] != L'/' && word[0] != L'-')) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (AsciiLower(word[i + 1]) != name[i]) return false;
  }
  return true;
}

// At most digits ASCII digits, from 0 to most.
std::optional<int> Number(const std::wstring& word, std::size_t digits, int most) {
  if (word.empty() || word.size() > digits) return std::nullopt;
  int number = 0;
  for (wchar_t c : word) {
    if (c < L'0' || c > L'9') return std::nullopt;
    number = number * 10 + (c - L'0');
  }
  if (number > most) return std::nullopt;
  return number;
}

// The set's number: 0 (the template) to 20.
std::optional<int> SetNumber(const std::wstring& word) {
  return Number(word, 2, kLastSet);
}

Command ReadApply(std::vector<std::wstring> arguments) {
  int limit = kApplyLimitSeconds;
  const auto limitAt =
      std::find_if(arguments.begin(), arguments.end(),
                   [](const std::wstring& word) { return IsSwitch(word, L"limit"); });
  if (limitAt != arguments.end()) {
    const std::optional<int> seconds = arguments.end() - limitAt == 2
                                           ? Number(limitAt[1], 3, kLongestApplyLimitSeconds)
                                           : std::nullopt;
    if (!seconds || *seconds == 0) return BadApplyCommand{};
    limit = *seconds;
    arguments.erase(limitAt, arguments.end());
  }
  if (arguments.size() < 2 || arguments.size() > 3) return BadApplyCommand{};
  std::optional<int> set = SetNumber(arguments[1]);
  if (!set) return BadApplyCommand{};
  ApplyCommand command{*set, std::nullopt, limit};
  if (arguments.size() == 3) command.file = arguments[2];
  return command;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> words;
  std::size_t at = SkipProgramName(line);
  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return words;
    at = ReadWord(line, at, words.emplace_back());
  }
}

Command ReadCommand(const std::vector<std::wstring>& arguments) {
  if (arguments.empty()) return OpenWindow{};
  if (IsSwitch(arguments[0], L"apply")) return ReadApply(arguments);
  return OpenWindow{arguments[0]};
}

}  // namespace efx
