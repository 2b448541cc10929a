#pragma once
// The model's heart: 21 effect sets of six byte-string fields, the whole of the
// program's data; the set file and applying a set work on it.
// OS-free: this header must not include windows.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace efx {

// One field: 0 to 255 bytes in the ANSI code page, never converted. A text
// those bytes cannot hold whole (what code page 932 cannot spell, or more than
// 255 bytes of it) goes with them, so that no two fields ever share one.
class FieldText {
 public:
  static constexpr std::size_t kMaxBytes = 255;

  FieldText() = default;
  explicit FieldText(std::string_view text) { Assign(text); }

  // Keeps the first 255 bytes; the cut may split a double-byte character.
  // The field then says no more than its bytes.
  void Assign(std::string_view text);
  // bytes as Assign keeps them, standing for the whole text (UTF-16).
  void AssignSaid(std::string_view bytes, std::u16string text);
  std::string_view View() const { return {bytes_.data(), size_}; }
  std::size_t Size() const { return size_; }
  // The whole text where the bytes do not hold it; empty where they do.
  const std::u16string& Said() const { return said_; }

  friend bool operator==(const FieldText& a, const FieldText& b) {
    return a.View() == b.View() && a.said_ == b.said_;
  }

 private:
  std::array<char, kMaxBytes> bytes_{};
  std::uint8_t size_ = 0;
  std::u16string said_;
};

// The order is the order of the lines in the set file and of the edit boxes.
enum class Field : int {
  SetName,
  CorrectImage,
  CorrectSound,
  WrongImage,
  WrongSound,
  NormalImage,
};
constexpr int kFieldCount = 6;

struct EffectSet {
  std::array<FieldText, kFieldCount> fields;

  FieldText& operator[](Field f) { return fields[static_cast<int>(f)]; }
  const FieldText& operator[](Field f) const { return fields[static_cast<int>(f)]; }
  friend bool operator==(const EffectSet&, const EffectSet&) = default;
};

constexpr int kSetCount = 21;  // set 0 is the template, 1 to 20 the user's
constexpr int kTemplateSet = 0;
using SetTableArray = std::array<EffectSet, kSetCount>;

// Process-wide state, alive from start to exit.
extern SetTableArray SetTable;
extern int CurrentSet;

bool IsSetIndex(int n);
// Throws std::out_of_range for a number outside 0 to 20: no such number may
// ever index the table.
EffectSet& SetAt(int n);

void FillWithDefaults(SetTableArray& table);
void ResetAllSets();
void StoreFieldText(Field field, std::string_view text);
void CopyFieldFromTemplate(Field field);
void CopySetFromTemplate();

}  // namespace efx
