// How many texts of a corpus the set-file decoder takes for the wrong
// encoding: each line of bench/encoding_corpus.py's output is one text, alone
// in a file, as UTF-8 or as code page 932.
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "setfile/set_file_encoding.h"

namespace {

constexpr std::size_t kExamples = 5;

struct Tally {
  long texts = 0;
  long wrong = 0;
  std::vector<std::string> examples;
};

// Two digits make one byte: "8C76" gives 0x8C and 0x76. A single digit left at the end is dropped,
// and an empty string gives an empty text.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  return bytes;
}

// Each text gets a table and a decoder of its own, so nothing learnt from one text sways the next.
// The encoding is asked for after Finish, when the decoder has been told that no more bytes
// follow.
efx::SetFileEncoding Decode(const std::string& bytes) {
  auto table = std::make_unique<efx::SetTableArray>();
  efx::SetFileDecoder decoder(*table);
  decoder.Feed(bytes);
  decoder.Finish();
  return decoder.Encoding();
}

}  // namespace

int main() {
  std::map<std::string, Tally> tallies;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    std::string source, encoding, hex, text;
    std::getline(fields, source, '\t');
    std::getline(fields, encoding, '\t');
    std::getline(fields, hex, '\t');
    // Read without a tab as delimiter, so tabs inside the text stay in it.
    std::getline(fields, text);
    const bool utf8 = encoding == "utf-8";
    Tally& tally = tallies[source + " as " + encoding];
    ++tally.texts;
    // Any answer but Utf8 counts as the code page. A "utf-8" line decoded as Ansi compares false
    // with true and goes on to be counted as wrong.
    if ((Decode(FromHex(hex)) == efx::SetFileEncoding::Utf8) == utf8) continue;
    ++tally.wrong;
    if (tally.examples.size() < kExamples) tally.examples.push_back(text);
  }
  for (const auto& [name, tally] : tallies) {
    std::printf("%-22s %7ld texts, %6ld taken for the other encoding", name.c_str(), tally.texts,
                tally.wrong);
    for (const std::string& example : tally.examples) std::printf(" | %s", example.c_str());
    std::printf("\n");
  }
}
