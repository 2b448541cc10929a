// Feeds the input in chunks whose sizes come from the input itself and checks
// the reader against a byte-by-byte model of the line rules, the reader of
// any encoding against itself fed whole, and its lines against the C
// library's own decoding (iconv) of what it read.
#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setfile/set_file_codec.h"
#include "setfile/set_file_encoding.h"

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

// The UTF-16 units of UTF-8 text by iconv; nothing when it is not well-formed.
std::optional<std::u16string> IconvUtf16(std::string_view utf8) {
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  Check(cd != reinterpret_cast<iconv_t>(-1));
  std::string out(utf8.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* at = out.data();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(cd, &in, &inLeft, &at, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  std::u16string units;
  for (const char* p = out.data(); p + 1 < at; p += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                   static_cast<unsigned char>(p[1]) << 8);
  }
  return units;
}

// The line rules on UTF-16 units.
efx::WideLines ModelLines(std::u16string_view units) {
  efx::WideLines lines;
  std::size_t pos = 0;
  for (auto& line : lines) {
    std::u16string text;
    while (pos < units.size() && units[pos] != u'\r' && units[pos] != u'\x1A') {
      text += units[pos++];
    }
    line = text.substr(0, efx::kMaxLineUnits);
    if (pos == units.size() || units[pos] == u'\x1A') break;
    ++pos;
    if (pos < units.size() && units[pos] == u'\n') ++pos;
  }
  return lines;
}

// What the reader looks at: up to the 126th line end or a 0x1A, which in
// UTF-8 are never part of a longer sequence.
std::string_view ReadPart(std::string_view text) {
  std::size_t pos = 0;
  for (int line = 0; line < kSetFileLines; ++line) {
    pos = text.find_first_of("\r\x1A", pos);
    if (pos == std::string_view::npos || text[pos] == '\x1A') return text.substr(0, pos);
    ++pos;
  }
  return text.substr(0, pos);
}

// UTF-16 after its mark, a last odd byte dropped.
std::u16string Utf16Units(std::string_view bytes, bool little) {
  std::u16string units;
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    units += static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
  }
  return units;
}

// The decoder's lines are those of the text decoded on its own: UTF-8 by
// iconv, where iconv can decode it, UTF-16 unit by unit.
void CheckUnicodeLines(std::string_view in, const Decoded& decoded) {
  switch (decoded.encoding) {
    case efx::SetFileEncoding::Ansi:
      return;
    case efx::SetFileEncoding::Utf16Le:
    case efx::SetFileEncoding::Utf16Be:
      Check(ModelLines(Utf16Units(in, decoded.encoding == efx::SetFileEncoding::Utf16Le)) ==
            decoded.lines);
      return;
    case efx::SetFileEncoding::Utf8:
      break;
  }
  if (in.starts_with("\xEF\xBB\xBF")) in.remove_prefix(3);
  const std::optional<std::u16string> units = IconvUtf16(ReadPart(in));
  if (units) Check(ModelLines(*units) == decoded.lines);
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
  CheckUnicodeLines(in, whole);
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
