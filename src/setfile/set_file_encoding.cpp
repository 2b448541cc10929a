// Set file room: byte-order marks, UTF-8 and UTF-16 decoding, and Unicode set files written.
#include "setfile/set_file_encoding.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace efx {
namespace {

// Turns a set file's bytes, fed in chunks, into lines, judges their encoding, and turns lines back
// into bytes. SetFileDecoder holds back the first bytes until a mark is ruled in or out, then
// passes all through Read. Unmarked bytes go to the code-page-932 reader and, while UTF-8 is still
// possible, also through Utf8Decoder and PutCode into WideLineReader. Which of the two readings
// counts is known only after Finish. EncodeUnicodeSetFile runs the same decoder over its own
// unmarked output to see whether it needs a mark.
constexpr char32_t kReplacement = 0xFFFD;

struct ByteOrderMark {
  std::string_view bytes;
  SetFileEncoding encoding;
};
// No mark is the beginning of another, so TakeHead can decide as soon as the head equals one.
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", SetFileEncoding::Utf8},
    {"\xFF\xFE", SetFileEncoding::Utf16Le},
    {"\xFE\xFF", SetFileEncoding::Utf16Be},
};

// Where the next CR or 0x1A from `at` is (or the end), found as the plain
// reader finds them: in UTF-8 neither is ever part of a longer sequence.
std::size_t SkipToLineEnd(std::string_view bytes, std::size_t at) {
  std::size_t end = bytes.size();
  // The second search covers only the bytes before the first one's hit, so the nearer of the two
  // wins.
  for (const char stop : {'\x1A', '\r'}) {
    const void* hit = std::memchr(bytes.data() + at, stop, end - at);
    if (hit != nullptr)
      end = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
  }
  return end;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  // The number of continuation bytes, six bits each: U+3042 has 2 and becomes E3 81 82.
  const int tail = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
  constexpr unsigned char kLeads[] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLeads[tail] | code >> (6 * tail));
  for (int k = tail - 1; k >= 0; --k) out += static_cast<char>(0x80 | (code >> (6 * k) & 0x3F));
}

// A lone surrogate becomes U+FFFD, as it has no UTF-8.
std::string Utf8Text(const WideLines& lines) {
  std::string out;
  for (const std::u16string& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      char32_t code = line[i];
      const bool high = code >= 0xD800 && code <= 0xDBFF;
      if (high && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF) {
        // The low half is consumed here too: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (line[++i] - 0xDC00);
      } else if (code >= 0xD800 && code <= 0xDFFF) {
        code = kReplacement;
      }
      AppendUtf8(out, code);
    }
    out += "\r\n";
  }
  return out;
}

std::string Utf16Text(const WideLines& lines, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  const auto put = [&out, little](char16_t unit) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    out += little ? low : high;
    out += little ? high : low;
  };
  for (const std::u16string& line : lines) {
    for (char16_t unit : line) put(unit);
    put(u'\r');
    put(u'\n');
  }
  return out;
}

bool ReadsBackAsUtf8(std::string_view bytes) {
  auto scratch = std::make_unique<SetTableArray>();
  // The decoder a load uses gives the verdict, so both agree; the scratch table only takes the
  // code-page-932 reading, which is dropped.
  SetFileDecoder decoder(*scratch);
  decoder.Feed(bytes);
  decoder.Finish();
  return decoder.Encoding() == SetFileEncoding::Utf8;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool CouldBeMark(std::string_view head) {
  // True while head is a beginning of some mark, the whole mark included; one byte more makes it
  // false.
  for (const ByteOrderMark& mark : kMarks) {
    if (mark.bytes.starts_with(head)) return true;
  }
  return false;
}

}  // namespace

bool WideLineReader::Put(char16_t unit) {
  // Also keeps the index in range: after the last line line_ is one past the end of lines_.
  if (ended_) return false;
  if (afterCr_) {
    afterCr_ = false;
    if (unit == u'\n') return true;
  }
  if (unit == u'\r') {
    EndLine();
    afterCr_ = true;
  } else if (unit == u'\x1A') {
    // The line being read keeps what it has, and later lines stay as they were.
    ended_ = true;
  } else if (!LineFull()) {
    lines_[static_cast<std::size_t>(line_)] += unit;
  }
  return !ended_;
}

bool WideLineReader::LineFull() const {
  // Ask only while reading has not ended, as line_ must still name a line; ReadUtf8 checks Ended
  // first.
  return lines_[static_cast<std::size_t>(line_)].size() >= kMaxLineUnits;
}

void WideLineReader::EndLine() {
  if (++line_ == kSetFileLines) ended_ = true;
}

int Utf8Decoder::Take(unsigned char byte, char32_t (&codes)[2]) {
  if (needed_ == 0) return Start(byte, codes[0]);
  if (byte < low_ || byte > high_) {
    wellFormed_ = false;
    needed_ = 0;
    codes[0] = kReplacement;
    // The breaking byte may itself begin a sequence: E3 then 41 gives U+FFFD and "A", count 2; E3
    // then E3 gives U+FFFD alone, count 1, with a new sequence open.
    return 1 + Start(byte, codes[1]);
  }
  code_ = code_ << 6 | (byte & 0x3Fu);
  // The narrower bounds Start sets hold for the second byte only.
  low_ = 0x80;
  high_ = 0xBF;
  if (--needed_ > 0) return 0;
  codes[0] = code_;
  return 1;
}

// Only shortest forms, no surrogates, nothing past U+10FFFF: the bounds of
// the second byte say so.
int Utf8Decoder::Start(unsigned char byte, char32_t& code) {
  low_ = 0x80;
  high_ = 0xBF;
  if (byte < 0x80) {
    code = byte;
    return 1;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    code_ = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    code_ = byte & 0x0Fu;
    // E0 with 80–9F would spell codes below U+0800, which fit in two bytes; ED with A0–BF would
    // spell the surrogates.
    if (byte == 0xE0) low_ = 0xA0;
    if (byte == 0xED) high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    code_ = byte & 0x07u;
    if (byte == 0xF0) low_ = 0x90;
    if (byte == 0xF4) high_ = 0x8F;
  } else {
    // 80–C1 and F5–FF begin nothing. needed_ stays 0, so the next byte starts afresh.
    wellFormed_ = false;
    code = kReplacement;
    return 1;
  }
  return 0;
}

bool Utf8Decoder::Finish(char32_t& code) {
  if (needed_ == 0) return false;
  needed_ = 0;
  wellFormed_ = false;
  code = kReplacement;
  return true;
}

SetFileDecoder::SetFileDecoder(SetTableArray& table) : ansi_(table) {}

bool SetFileDecoder::Feed(std::string_view chunk) {
  if (Ended()) return false;
  if (!decided_) {
    chunk = TakeHead(chunk);
    // The whole chunk went into head_ and may still be part of a mark.
    if (!decided_) return true;
    const std::string head = std::move(head_);
    Read(head);
  }
  // The head alone can end the reading, for instance when its first byte is 0x1A.
  if (!chunk.empty() && !Ended()) Read(chunk);
  return !Ended();
}

void SetFileDecoder::Finish() {
  // A file shorter than a mark gets here undecided: a lone EF matches no mark in full and is read
  // as unmarked text.
  if (!decided_) {
    Decide();
    const std::string head = std::move(head_);
    Read(head);
  }
  // Only for an unmarked file: this empties the fields not reached, and a marked file leaves the
  // table untouched.
  if (marked_ == SetFileEncoding::Ansi) ansi_.Finish();
  char32_t code = 0;
  // Before wide_.Finish, after which Put takes nothing more.
  if (!wide_.Ended() && utf8_.Finish(code)) PutCode(code);
  wide_.Finish();
}

SetFileEncoding SetFileDecoder::Encoding() const {
  if (marked_ != SetFileEncoding::Ansi) return marked_;
  // Plain ASCII counts as Ansi, since its bytes are the same either way.
  const bool utf8 = utf8_.WellFormed() && beyondAscii_ && ReadsAsUtf8(utf8Reading_, shiftJis_);
  return utf8 ? SetFileEncoding::Utf8 : SetFileEncoding::Ansi;
}

// Byte by byte: a mark may come in chunks of one byte.
std::string_view SetFileDecoder::TakeHead(std::string_view chunk) {
  while (!decided_ && !chunk.empty()) {
    head_ += chunk.front();
    chunk.remove_prefix(1);
    if (!CouldBeMark(head_)) Decide();
    for (const ByteOrderMark& mark : kMarks) {
      if (!decided_ && head_ == mark.bytes) Decide();
    }
  }
  return chunk;
}

// head_ keeps what follows the mark, if there is one.
void SetFileDecoder::Decide() {
  decided_ = true;
  for (const ByteOrderMark& mark : kMarks) {
    if (head_.starts_with(mark.bytes)) {
      marked_ = mark.encoding;
      head_.erase(0, mark.bytes.size());
      return;
    }
  }
}

// With no mark, the bytes are read both ways while UTF-8 is still possible:
// the line ends are the same ASCII bytes either way, so both stop together.
void SetFileDecoder::Read(std::string_view bytes) {
  switch (marked_) {
    case SetFileEncoding::Ansi:
      if (!ansiEnded_) ansiEnded_ = !ansi_.Feed(bytes);
      // Once malformed, the text never counts as well-formed again, so the code-page-932 reading
      // goes on alone.
      if (utf8_.WellFormed() && utf8Reading_.MayBeTeacherText()) ReadUtf8(bytes);
      break;
    case SetFileEncoding::Utf8:
      ReadUtf8(bytes);
      break;
    case SetFileEncoding::Utf16Le:
    case SetFileEncoding::Utf16Be:
      ReadUtf16(bytes);
      break;
  }
}

// The rest of a line that keeps no more is only looked through for its end,
// as the plain reader does: a file of one long line reads about as fast.
void SetFileDecoder::ReadUtf8(std::string_view bytes) {
  const bool unmarked = marked_ == SetFileEncoding::Ansi;
  char32_t codes[2];
  for (std::size_t i = 0; i < bytes.size() && !wide_.Ended(); ++i) {
    // Only between sequences: a skip inside one would leave it open, and the line end would then
    // be taken for a malformed byte.
    if (utf8_.AtBoundary() && wide_.LineFull()) {
      i = SkipToLineEnd(bytes, i);
      shiftJis_.SkipText();
      // The line goes on in the next chunk, where it is still full and the skip resumes.
      if (i == bytes.size()) return;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (unmarked) shiftJis_.Take(byte);
    const int count = utf8_.Take(byte, codes);
    for (int k = 0; k < count; ++k) PutCode(codes[k]);
  }
}

// A last odd byte is no unit and is dropped.
void SetFileDecoder::ReadUtf16(std::string_view bytes) {
  const bool little = marked_ == SetFileEncoding::Utf16Le;
  for (std::size_t i = 0; i < bytes.size() && !wide_.Ended(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (oddByte_ < 0) {
      oddByte_ = byte;
      continue;
    }
    const auto first = static_cast<unsigned>(oddByte_);
    oddByte_ = -1;
    // In little-endian order 42 30 gives 0x42 | 0x30 << 8 = 0x3042.
    wide_.Put(static_cast<char16_t>(little ? first | byte << 8 : first << 8 | byte));
  }
}

void SetFileDecoder::PutCode(char32_t code) {
  if (marked_ == SetFileEncoding::Ansi) {
    if (code >= 0x80) beyondAscii_ = true;
    utf8Reading_.Put(code);
  }
  if (code <= 0xFFFF) {
    wide_.Put(static_cast<char16_t>(code));
    return;
  }
  // The reverse of the joining in Utf8Text: U+1F600 leaves 0xF600, giving D83D and DE00.
  code -= 0x10000;
  wide_.Put(static_cast<char16_t>(0xD800 + (code >> 10)));
  wide_.Put(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

bool SetFileDecoder::Ended() const {
  // Unmarked, the code-page-932 reader decides, as the UTF-8 reading may have been given up
  // earlier. Until the mark is settled, wide_ has had nothing and has not ended.
  return marked_ == SetFileEncoding::Ansi && decided_ ? ansiEnded_ : wide_.Ended();
}

std::string EncodeUnicodeSetFile(const WideLines& lines, SetFileEncoding encoding, bool mark) {
  if (encoding == SetFileEncoding::Utf16Le || encoding == SetFileEncoding::Utf16Be) {
    return Utf16Text(lines, encoding == SetFileEncoding::Utf16Le);
  }
  std::string text = Utf8Text(lines);
  // ASCII is tested apart because the decoder reports it as Ansi, though it needs no mark.
  if (mark || !(IsAscii(text) || ReadsBackAsUtf8(text))) text.insert(0, "\xEF\xBB\xBF");
  return text;
}

}  // namespace efx
