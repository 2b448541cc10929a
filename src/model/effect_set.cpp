/*
 * Holds the process-wide table of effect sets and the number of the current one; edits, template
 * copies and defaults work on them in place. The editing calls reach a set through SetAt, so a bad
 * number throws before anything is written.
 */
#include "model/effect_set.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace efx {

SetTableArray SetTable;
int CurrentSet = 1;

void FieldText::Assign(std::string_view text) {
  // Capped at 255, the size fits its one byte. Bytes of a longer earlier text stay behind it,
  // where View does not reach.
  size_ = static_cast<std::uint8_t>(std::min(text.size(), kMaxBytes));
  std::copy_n(text.data(), size_, bytes_.begin());
  said_.clear();
}

void FieldText::AssignSaid(std::string_view bytes, std::u16string text) {
  // Assign clears said_, so it has to come first.
  Assign(bytes);
  said_ = std::move(text);
}

bool IsSetIndex(int n) {
  return n >= 0 && n < kSetCount;
}

EffectSet& SetAt(int n) {
  if (!IsSetIndex(n)) throw std::out_of_range("effect set number out of range");
  return SetTable[static_cast<std::size_t>(n)];
}

void FillWithDefaults(SetTableArray& table) {
  EffectSet defaults;
  defaults[Field::SetName].Assign("default");
  defaults[Field::CorrectImage].Assign("seikai.bmp");
  defaults[Field::CorrectSound].Assign("seikai.wav");
  defaults[Field::WrongImage].Assign("machigai.bmp");
  defaults[Field::WrongSound].Assign("machigai.wav");
  defaults[Field::NormalImage].Assign("mascotd.bmp");
  table.fill(defaults);
}

void ResetAllSets() {
  FillWithDefaults(SetTable);
}

void StoreFieldText(Field field, std::string_view text) {
  SetAt(CurrentSet)[field].Assign(text);
}

void CopyFieldFromTemplate(Field field) {
  SetAt(CurrentSet)[field] = SetAt(kTemplateSet)[field];
}

void CopySetFromTemplate() {
  SetAt(CurrentSet) = SetAt(kTemplateSet);
}

}  // namespace efx
