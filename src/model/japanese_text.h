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

// The UTF-8 reading, one code point after another. A character beyond ASCII
// right before an ASCII letter counts as two rare ones: that is how a rare
// kanji and the Shift-JIS character after it read as UTF-8 (凜子 as "꣎q").
// A letter beyond ASCII below U+0800 (é, μ, д) is text only beside an ASCII
// letter or kana or kanji ("café", "円周率π"): half-width katakana pairs read
// as such letters standing alone (ﾃｸ as "ø", ﾎｼ as "μ").
class Utf8Reading {
 public:
  void Put(char32_t code);
  // Whether what follows may still make it a teacher's text.
  bool MayBeTeacherText() const { return teacherText_; }
  // After the last Put.
  bool AllTeacherText() const { return teacherText_ && !letterAlone_; }
  int Rarity() const { return rarity_; }
  // Whether the last character was ASCII.
  bool AfterAscii() const { return last_ < 0x80; }

 private:
  bool teacherText_ = true;
  bool letterAlone_ = false;  // the last one, so far
  char32_t last_ = 0;
  int rarity_ = 0;
};

// The Shift-JIS reading, byte by byte.
class ShiftJisReading {
 public:
  void Take(unsigned char byte);
  // Bytes that are not looked at come between: a lead byte before them
  // stands for nothing.
  void SkipText() { lead_ = 0; }
  // Whether every byte beyond ASCII belongs to a defined double-byte
  // character (no half-width katakana, none user-defined).
  bool AllDoubleByte() const { return allDoubleByte_ && lead_ == 0; }
  int Rarity() const { return rarity_; }
  bool AtBoundary() const { return lead_ == 0; }

 private:
  unsigned char lead_ = 0;
  bool allDoubleByte_ = true;
  int rarity_ = 0;
};

// With both readings whole: UTF-8 when its reading is all teacher text, and
// no rarer than a Shift-JIS reading of double-byte characters.
bool ReadsAsUtf8(const Utf8Reading& utf8, const ShiftJisReading& shiftJis);

}  // namespace efx
