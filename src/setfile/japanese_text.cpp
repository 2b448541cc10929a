// Set file room: the rarity weights of both readings, on code page 932's tables.
#include "setfile/japanese_text.h"

#include <cstddef>
#include <cstdint>

namespace efx {
namespace {

#include "setfile/cp932_tables.inc"

template <std::size_t N>
bool Bit(const std::uint64_t (&table)[N], std::uint32_t n) {
  return n / 64 < N && (table[n / 64] >> (n % 64) & 1) != 0;
}

bool InRange(char32_t code, char32_t first, char32_t last) {
  return code >= first && code <= last;
}

bool Cp932Spells(char32_t code) {
  return code <= 0xFFFF && !InRange(code, 0xE000, 0xF8FF) && Bit(kCp932Spells, code);
}

bool IsKanji(char32_t code) {
  return InRange(code, 0x4E00, 0x9FFF) || InRange(code, 0xF900, 0xFAFF);
}

bool IsFirstLevelKanji(char32_t code) {
  return InRange(code, 0x4E00, 0x9FFF) && Bit(kJisLevel1Kanji, code - 0x4E00);
}

// Code page 932's lead bytes, 81-9F and E0-FC, numbered from 0.
int LeadIndex(unsigned char byte) {
  if (InRange(byte, 0x81, 0x9F)) return byte - 0x81;
  if (InRange(byte, 0xE0, 0xFC)) return byte - 0xE0 + 0x1F;
  return -1;
}

bool IsAsciiLetter(char32_t code) {
  return InRange(code, 'A', 'Z') || InRange(code, 'a', 'z');
}

// Below U+0800 only Latin-1 and code page 932's Greek and Cyrillic are text.
bool IsSmallAlphabetLetter(char32_t code) {
  if (InRange(code, 0xC0, 0xFF)) return code != 0xD7 && code != 0xF7;
  return InRange(code, 0x100, 0x7FF);
}

// Beside which a small alphabet's letter is a word's.
bool IsWordNeighbour(char32_t code) {
  return IsAsciiLetter(code) || IsSmallAlphabetLetter(code) || code >= 0x3000;
}

bool IsGreek(char32_t code) {
  return InRange(code, 0x391, 0x3C9);
}

// A Greek letter is a formula's beside a digit or a mark of one (2π, θ=30°, α+β).
bool IsFormulaNeighbour(char32_t code) {
  if (InRange(code, '0', '9')) return true;
  for (const char32_t mark : U"+-*/=<>^()%\u00b0\u00b2\u00b3\u00b1\u00d7\u00f7\u2032\u2033") {
    if (mark != 0 && code == mark) return true;
  }
  return false;
}

bool IsNeighbourOf(char32_t letter, char32_t code) {
  return IsWordNeighbour(code) || (IsGreek(letter) && IsFormulaNeighbour(code));
}

}  // namespace

bool IsTeacherText(char32_t code) {
  if (code < 0x80 || InRange(code, 0xA0, 0xFF)) return true;
  if (InRange(code, 0x2010, 0x205E) || InRange(code, 0x2600, 0x27BF)) return true;
  if (InRange(code, 0x3000, 0x303F) || InRange(code, 0x1F000, 0x1FAFF)) return true;
  return code >= 0xA0 && Cp932Spells(code);
}

bool IsRare(char32_t code) {
  if (code < 0x80 || InRange(code, 0x3000, 0x30FF) || InRange(code, 0xFF01, 0xFF5E)) return false;
  if (IsKanji(code)) return !IsFirstLevelKanji(code);
  return !Cp932Spells(code);
}

void Utf8Reading::Put(char32_t code) {
  if (last_ >= 0x80 && IsAsciiLetter(code)) rarity_ += kBesideLetter;
  if (letterAlone_ && !IsNeighbourOf(last_, code)) rarity_ += kLetterAlone;
  letterAlone_ = IsSmallAlphabetLetter(code) && !IsNeighbourOf(code, last_);
  last_ = code;
  if (code < 0x80) return;
  if (!IsTeacherText(code)) teacherText_ = false;
  if (IsRare(code)) rarity_ += kRareCharacter;
}

int Utf8Reading::Rarity() const {
  return rarity_ + (letterAlone_ ? kLetterAlone : 0);
}

// A double-byte character is rare when it is a kanji beyond the first level
// (889F-9872); the rows before the kanji are kana, letters and symbols. Half-width
// katakana come in words of their own: against a letter or a double-byte character
// they are rare.
void ShiftJisReading::Take(unsigned char byte) {
  Kind kind = Kind::Other;
  if (lead_ != 0) {
    const auto index = static_cast<std::uint32_t>(LeadIndex(lead_)) * 256 + byte;
    if (!Bit(kCp932Pairs, index)) valid_ = false;
    if ((lead_ << 8 | byte) > 0x9872) rarity_ += kRareCharacter;
    lead_ = 0;
    kind = Kind::DoubleByte;
  } else if (LeadIndex(byte) >= 0) {
    lead_ = byte;
    return;
  } else if (InRange(byte, 0xA1, 0xDF)) {
    kind = Kind::HalfWidth;
    rarity_ += byte <= 0xA5 ? kHalfWidthMark : kHalfWidthKana;
  } else if (byte >= 0x80) {
    valid_ = false;
  } else if (IsAsciiLetter(byte)) {
    kind = Kind::Letter;
  }
  const bool halfWidthBeside =
      (kind == Kind::HalfWidth && last_ != Kind::HalfWidth && last_ != Kind::Other) ||
      (last_ == Kind::HalfWidth && kind != Kind::HalfWidth && kind != Kind::Other);
  if (halfWidthBeside) rarity_ += kBesideLetter;
  last_ = kind;
}

bool ReadsAsUtf8(const Utf8Reading& utf8, const ShiftJisReading& shiftJis) {
  if (!utf8.AllTeacherText()) return false;
  return !shiftJis.Valid() || utf8.Rarity() <= shiftJis.Rarity();
}

}  // namespace efx
