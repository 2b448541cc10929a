// Feeds the input in chunks whose sizes come from the input itself and checks
// the reader against a byte-by-byte model of the line rules, and the reader of
// any encoding against itself fed whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "model/set_file_codec.h"
#include "model/set_file_encoding.h"

namespace {

using efx::FieldText;
using efx::kSetFileLines;

std::vector<std::string> ModelRead(std::string_view in) {
  std::vector<std::string> fields(kSetFileLines);
  std::size_t pos = 0;
  for (auto& field : fields) {
    std::string text;
    while (pos < in.size() && in[pos] != '\r' && in[pos] != '\x1A') text += in[pos++];
    field = text.substr(0, FieldText::kMaxBytes);
    if (pos == in.size() || in[pos] == '\x1A') break;
    ++pos;
    if (pos < in.size() && in[pos] == '\n') ++pos;
  }
  return fields;
}

std::vector<std::string> FieldsOf(const efx::SetTableArray& table) {
  std::vector<std::string> fields;
  for (const auto& set : table) {
    for (const auto& field : set.fields) fields.emplace_back(field.View());
  }
  return fields;
}

efx::SetTableArray ReadInChunks(std::string_view in, std::string_view sizes) {
  efx::SetTableArray table;
  efx::FillWithDefaults(table);
  efx::SetFileReader reader(table);
  for (std::size_t i = 0; !in.empty(); ++i) {
    std::size_t size = in.size();
    if (!sizes.empty()) size = 1 + static_cast<unsigned char>(sizes[i % sizes.size()]);
    size = std::min(size, in.size());
    reader.Feed(in.substr(0, size));
    in.remove_prefix(size);
  }
  reader.Finish();
  return table;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Decoded {
  efx::SetFileEncoding encoding;
  std::vector<std::string> fields;
  efx::WideLines lines;
};

Decoded DecodeInChunks(std::string_view in, std::string_view sizes) {
  efx::SetTableArray table;
  efx::FillWithDefaults(table);
  efx::SetFileDecoder decoder(table);
  for (std::size_t i = 0; !in.empty(); ++i) {
    std::size_t size = in.size();
    if (!sizes.empty()) size = 1 + static_cast<unsigned char>(sizes[i % sizes.size()]);
    size = std::min(size, in.size());
    decoder.Feed(in.substr(0, size));
    in.remove_prefix(size);
  }
  decoder.Finish();
  return {decoder.Encoding(), FieldsOf(table), decoder.Lines()};
}

// The lines count only when the file is taken for Unicode.
bool EqualDecoded(const Decoded& a, const Decoded& b) {
  if (a.encoding != b.encoding || a.fields != b.fields) return false;
  return a.encoding == efx::SetFileEncoding::Ansi || a.lines == b.lines;
}

// Read as code page 932 it is the plain reader's table; read as Unicode no
// line holds a line end or more than it may keep.
void CheckDecoder(std::string_view in, const std::vector<std::string>& ansi) {
  const Decoded whole = DecodeInChunks(in, {});
  Check(EqualDecoded(whole, DecodeInChunks(in, in.substr(0, 16))));
  Check(EqualDecoded(whole, DecodeInChunks(in, in.substr(in.size() / 2))));
  if (whole.encoding == efx::SetFileEncoding::Ansi) {
    Check(whole.fields == ansi);
    return;
  }
  for (const std::u16string& line : whole.lines) {
    Check(line.size() <= efx::kMaxLineUnits);
    Check(line.find_first_of(u"\r\x1A") == std::u16string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> expected = ModelRead(in);
  efx::SetTableArray whole = ReadInChunks(in, {});
  Check(FieldsOf(whole) == expected);
  Check(FieldsOf(ReadInChunks(in, in.substr(0, 16))) == expected);
  Check(FieldsOf(ReadInChunks(in, in.substr(in.size() / 2))) == expected);

  // What was read holds no CR and no 0x1A, so it survives a write and a read.
  std::string encoded = efx::EncodeSetFile(whole);
  std::size_t textBytes = 0;
  for (const auto& field : expected) textBytes += field.size();
  Check(encoded.size() == textBytes + 2 * kSetFileLines);
  Check(FieldsOf(ReadInChunks(encoded, in)) == expected);

  CheckDecoder(in, FieldsOf(whole));
  return 0;
}
