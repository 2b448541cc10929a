// Splits the input as a command line, then quotes the words it got as a
// program that starts another one would, with and without a blank after the
// quoted program name, and checks that they come back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "startup/command_line.h"

namespace {

// Quotes every word; a run of backslashes before a quote (the word's own or
// the closing one) is doubled.
std::wstring Quoted(const std::wstring& word) {
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring line;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    line += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  }
  const std::vector<std::wstring> words = efx::SplitCommandLine(line);
  const std::wstring program = L"\"C:\\a b\\efxtune.exe\"";
  std::wstring spaced = program;
  std::wstring joined = program;
  for (const std::wstring& word : words) {
    spaced += L" " + Quoted(word);
    joined += (joined == program ? L"" : L" ") + Quoted(word);
  }
  Check(efx::SplitCommandLine(spaced) == words);
  Check(efx::SplitCommandLine(joined) == words);
  efx::ReadCommand(words);
  return 0;
}
