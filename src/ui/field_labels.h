#pragma once
// The words the window puts beside each field's box, for boxes that name a row.
#include "model/effect_set.h"

namespace efx::ui {

inline const wchar_t* FieldLabelText(Field field) {
  switch (field) {
    case Field::CorrectImage:
      return L"正解画像";
    case Field::CorrectSound:
      return L"正解音";
    case Field::WrongImage:
      return L"誤答画像";
    case Field::WrongSound:
      return L"誤答音";
    case Field::NormalImage:
      return L"通常画像";
    case Field::SetName:
      break;
  }
  return L"セット名";
}

}  // namespace efx::ui
