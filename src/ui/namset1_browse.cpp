// The browse buttons of the set editor: a chosen path goes into the current
// set at once; a chosen sound is also played once.
#include "model/effect_set.h"
#include "ui/namset1.h"

namespace efx::ui {
namespace {

void BrowsePicture(TForm1& form, Field field) {
  std::optional<std::string> path = form.OpenPictureDialog1.Execute(form.Handle());
  if (!path) return;
  StoreFieldText(field, *path);
  form.ShowSet(CurrentSet);
}

// A sound that cannot be opened ends the browse here, its path already
// stored and the box not yet refreshed.
void BrowseSound(TForm1& form, Field field) {
  std::optional<std::string> path = form.OpenDialog1.Execute(form.Handle());
  if (!path) return;
  StoreFieldText(field, *path);
  form.MediaPlayer1.OpenAndPlay(*path);  // the whole path, not the stored cut
  form.ShowSet(CurrentSet);
}

}  // namespace

void TForm1::Button5Click() {
  BrowsePicture(*this, Field::CorrectImage);
}
void TForm1::Button6Click() {
  BrowseSound(*this, Field::CorrectSound);
}
void TForm1::Button7Click() {
  BrowsePicture(*this, Field::WrongImage);
}
void TForm1::Button8Click() {
  BrowseSound(*this, Field::WrongSound);
}
void TForm1::Button9Click() {
  BrowsePicture(*this, Field::NormalImage);
}

}  // namespace efx::ui
