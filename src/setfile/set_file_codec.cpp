// Set file room: the code-page-932 reader and writer of the 126 lines.
#include "setfile/set_file_codec.h"

#include <algorithm>
#include <cstring>

namespace efx {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfText = '\x1A';

// Everything before the first 0x1A; found tells whether there was one.
std::string_view BeforeEndOfText(std::string_view text, bool& found) {
  found = false;
  if (text.empty()) return text;  // data() may be null
  const void* hit = std::memchr(text.data(), kEndOfText, text.size());
  found = hit != nullptr;
  if (!found) return text;
  return text.substr(0, static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()));
}

}  // namespace

SetFileReader::SetFileReader(SetTableArray& table) : table_(table) {}

bool SetFileReader::Feed(std::string_view chunk) {
  if (ended_) return false;
  bool endOfText = false;
  ReadLines(BeforeEndOfText(chunk, endOfText));
  if (endOfText) EndAll();
  return !ended_;
}

void SetFileReader::Finish() {
  if (!ended_) EndAll();
}

// An LF that follows a CR belongs to it, even across chunks.
void SetFileReader::SkipLfAfterCr(std::string_view& text) {
  if (!afterCr_ || text.empty()) return;
  if (text.front() == kLf) text.remove_prefix(1);
  afterCr_ = false;
}

void SetFileReader::ReadLines(std::string_view text) {
  while (!ended_) {
    SkipLfAfterCr(text);
    if (text.empty()) return;
    const void* hit = std::memchr(text.data(), kCr, text.size());
    if (hit == nullptr) {
      Append(text);
      return;
    }
    auto lineEnd = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    Append(text.substr(0, lineEnd));
    text.remove_prefix(lineEnd + 1);
    afterCr_ = true;
    EndLine();
  }
}

// A long line is consumed to its end but only its first 255 bytes are kept.
void SetFileReader::Append(std::string_view bytes) {
  std::size_t kept = std::min(bytes.size(), field_.size() - fieldSize_);
  std::copy_n(bytes.data(), kept, field_.begin() + static_cast<std::ptrdiff_t>(fieldSize_));
  fieldSize_ += kept;
}

void SetFileReader::EndLine() {
  FieldAt(line_).Assign({field_.data(), fieldSize_});
  fieldSize_ = 0;
  if (++line_ == kSetFileLines) ended_ = true;
}

// Fields past the end are emptied, not left as they were.
void SetFileReader::EndAll() {
  while (!ended_) EndLine();
}

FieldText& SetFileReader::FieldAt(int line) {
  return table_[static_cast<std::size_t>(line / kFieldCount)]
      .fields[static_cast<std::size_t>(line % kFieldCount)];
}

std::string EncodeSetFile(const SetTableArray& table) {
  std::string out;
  out.reserve(static_cast<std::size_t>(kSetFileLines) * (FieldText::kMaxBytes + 2));
  for (const EffectSet& set : table) {
    for (const FieldText& field : set.fields) {
      out += field.View();
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace efx
