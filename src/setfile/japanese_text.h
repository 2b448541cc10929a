// Set file room: how rare a text reads as UTF-8 and as Shift-JIS, to tell which a file is.
#pragma once
// How much bytes read as a Japanese teacher's text, as UTF-8 and as Shift-JIS:
// what tells a UTF-8 file without a mark from one in code page 932. OS-free.
namespace efx {

// Whether the character is one a teacher writes: ASCII, Latin-1 letters and
// marks (café, 30°, ÷), the Greek, Cyrillic, kana, kanji and symbols code page
// 932 spells, punctuation, dingbats and emoji. Hangul, Yi, private use and
// kanji code page 932 cannot spell are not. (A Latin, Greek or Cyrillic
// letter counts only beside a word: see Utf8Reading.)
bool IsTeacherText(char32_t code);

// Kanji beyond the first JIS level, and what code page 932 cannot spell.
bool IsRare(char32_t code);

// How rare a reading is, summed over the whole file: each reading weighs
// what a teacher seldom writes, and neither is ruled out by one character.
inline constexpr int kRareCharacter = 4;  // a kanji beyond the first level, one cp932 lacks
inline constexpr int kBesideLetter = 8;   // a character beyond ASCII against an ASCII letter
inline constexpr int kLetterAlone = 4;    // a letter beyond ASCII with no word beside it
inline constexpr int kHalfWidthKana = 1;
inline constexpr int kHalfWidthMark = 8;  // ｡｢｣､･ inside a name

// The UTF-8 reading, one code point after another. A character beyond ASCII
// right before an ASCII letter is rare: that is how a rare kanji and the
// Shift-JIS character after it read as UTF-8 (凜子 as "꣎q"). A letter beyond
// ASCII below U+0800 (é, μ, д) standing alone, with no ASCII letter, kana or
// kanji beside it, is a little rare: half-width katakana pairs read as such
// letters (ﾃｸ as "ø", ﾎｼ as "μ"), but a math teacher writes "2π" and "θ=30°".
class Utf8Reading {
 public:
  void Put(char32_t code);
  // Whether what follows may still make it a teacher's text.
  bool MayBeTeacherText() const { return teacherText_; }
  // After the last Put.
  bool AllTeacherText() const { return teacherText_; }
  int Rarity() const;
  // Whether the last character was ASCII.
  bool AfterAscii() const { return last_ < 0x80; }

 private:
  bool teacherText_ = true;
  bool letterAlone_ = false;  // the last one, so far
  char32_t last_ = 0;
  int rarity_ = 0;
};

// The Shift-JIS reading, byte by byte. Half-width katakana are a little
// rare, and rare against an ASCII letter ("cafﾃｩ" is "café") or a double-byte
// character; half-width marks are rare.
class ShiftJisReading {
 public:
  void Take(unsigned char byte);
  // Bytes that are not looked at come between: a lead byte before them
  // stands for nothing.
  void SkipText() { lead_ = 0; }
  // Whether every byte beyond ASCII belongs to a defined character (none
  // user-defined).
  bool Valid() const { return valid_ && lead_ == 0; }
  int Rarity() const { return rarity_; }
  bool AtBoundary() const { return lead_ == 0; }

 private:
  enum class Kind { Other, Letter, HalfWidth, DoubleByte };

  unsigned char lead_ = 0;
  bool valid_ = true;
  Kind last_ = Kind::Other;
  int rarity_ = 0;
};

// With both readings whole: UTF-8 when its reading is all teacher text, and
// no rarer than a valid Shift-JIS reading.
bool ReadsAsUtf8(const Utf8Reading& utf8, const ShiftJisReading& shiftJis);

}  // namespace efx
