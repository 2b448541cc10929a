// Set file room: which encoding a set file's bytes are in, and its lines decoded and encoded.
#pragma once
// A set file as a text editor may have saved it: code page 932 as the
// program writes it, or UTF-8 or UTF-16 (Notepad). OS-free: the lines of a
// Unicode file come out as UTF-16, turned into the ANSI code page above.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "setfile/japanese_text.h"
#include "setfile/set_file_codec.h"

namespace efx {

enum class SetFileEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

// Enough for 255 bytes of code page 932 whatever the characters (a byte or
// more each, two units for a pair of surrogates), and for any path that can
// be opened.
constexpr std::size_t kMaxLineUnits = 2 * FieldText::kMaxBytes;
using WideLines = std::array<std::u16string, kSetFileLines>;

// The line rules of the ANSI reader on UTF-16 units: a CR ends a line (with
// the LF after it), U+001A and the end end all, a long line keeps its first
// kMaxLineUnits units.
class WideLineReader {
 public:
  explicit WideLineReader(WideLines& lines) : lines_(lines) {}

  // False once reading has ended.
  bool Put(char16_t unit);
  void Finish() { ended_ = true; }
  bool Ended() const { return ended_; }
  // Whether the line being read already holds all it may keep.
  bool LineFull() const;

 private:
  void EndLine();

  WideLines& lines_;
  int line_ = 0;
  bool afterCr_ = false;
  bool ended_ = false;
};

// UTF-8 decoded byte by byte across chunks. A malformed sequence gives
// U+FFFD and marks the text as not well-formed.
class Utf8Decoder {
 public:
  // Takes one byte; returns how many code points it ended (0 to 2: a byte
  // that breaks a sequence gives U+FFFD, then counts as itself).
  int Take(unsigned char byte, char32_t (&codes)[2]);
  // The end of the text: true, with U+FFFD, when a sequence was left open.
  bool Finish(char32_t& code);

  bool WellFormed() const { return wellFormed_; }
  bool AtBoundary() const { return needed_ == 0; }

 private:
  int Start(unsigned char byte, char32_t& code);

  char32_t code_ = 0;
  int needed_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
  bool wellFormed_ = true;
};

// Reads a set file of any of the encodings, fed in chunks of any size.
// A file that starts with a byte-order mark is read as its encoding. One
// without is read as code page 932 into table, as SetFileReader does, unless
// what is read is taken for UTF-8 as a Japanese text editor takes it: it is
// well-formed, holds characters beyond ASCII, and reads as a teacher's text
// (see ReadsAsUtf8). A Shift-JIS text is well-formed UTF-8 only where each
// run of non-ASCII bytes begins with a half-width katakana ﾂ–ﾟ or with a rare
// kanji whose lead byte is E0–F4; kana, common kanji, full-width letters and
// symbols (lead bytes 81–9F) cannot begin a sequence at all. The rest of a
// line past what its field keeps is not looked at: it counts for neither.
class SetFileDecoder {
 public:
  explicit SetFileDecoder(SetTableArray& table);

  // Returns false once reading has ended; further bytes are not looked at.
  bool Feed(std::string_view chunk);
  void Finish();

  // After Finish. For the Unicode encodings the lines are to be turned
  // into the table, whatever it holds.
  SetFileEncoding Encoding() const;
  // Whether a byte-order mark said so.
  bool Marked() const { return marked_ != SetFileEncoding::Ansi; }
  const WideLines& Lines() const { return lines_; }

 private:
  std::string_view TakeHead(std::string_view chunk);
  void Decide();
  void Read(std::string_view bytes);
  void ReadUtf8(std::string_view bytes);
  void ReadUtf16(std::string_view bytes);
  void PutCode(char32_t code);
  bool Ended() const;

  SetFileReader ansi_;
  bool ansiEnded_ = false;
  WideLines lines_;
  WideLineReader wide_{lines_};
  Utf8Decoder utf8_;
  std::string head_;  // the first bytes, until a byte-order mark is ruled in or out
  bool decided_ = false;
  SetFileEncoding marked_ = SetFileEncoding::Ansi;  // by a byte-order mark
  bool beyondAscii_ = false;
  Utf8Reading utf8Reading_;
  ShiftJisReading shiftJis_;
  int oddByte_ = -1;  // UTF-16: the first byte of a unit split across chunks
};

// The lines as a set file in a Unicode encoding, each ended by CR LF. UTF-16
// always has its mark, UTF-8 when asked, or when its text would otherwise
// be read back as Shift-JIS.
std::string EncodeUnicodeSetFile(const WideLines& lines, SetFileEncoding encoding, bool mark);

}  // namespace efx
