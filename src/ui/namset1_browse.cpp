// The browse buttons of the set editor and files dropped on the window: a
// chosen path goes into the current set at once; a chosen sound is also
// played once. A path box opened again plays or shows its file.
#include "model/effect_set.h"
#include "model/field_file.h"
#include "system/ansi_text.h"
#include "ui/controls/dropped_file.h"
#include "ui/controls/open_request.h"
#include "ui/controls/picture_popup.h"
#include "ui/controls/window.h"
#include "ui/namset1.h"

namespace efx::ui {
namespace {

// The path boxes and the field each one's browse button fills.
struct PathBox {
  const char* box;
  Field field;
  bool sound;
};

constexpr PathBox kPathBoxes[] = {
    {"Edit3", Field::CorrectImage, false}, {"Edit4", Field::CorrectSound, true},
    {"Edit5", Field::WrongImage, false},   {"Edit6", Field::WrongSound, true},
    {"Edit7", Field::NormalImage, false},
};

}  // namespace

void TForm1::ListenToPathBoxes() {
  for (const PathBox& box : kPathBoxes) RequestOpenOnDoubleClick(Control(box.box));
}

void TForm1::BrowsePicture(Field field) {
  std::optional<std::string> path = OpenPictureDialog1.Execute(Handle());
  if (path) StorePicture(field, *path);
}

void TForm1::BrowseSound(Field field) {
  std::optional<std::string> path = OpenDialog1.Execute(Handle());
  if (path) StoreSound(field, *path);
}

void TForm1::StorePicture(Field field, const std::string& path) {
  StoreFieldText(field, path);
  ShowSet(CurrentSet);
}

// A sound that cannot be opened ends here, its path already stored and the
// box not yet refreshed.
void TForm1::StoreSound(Field field, const std::string& path) {
  StoreFieldText(field, path);
  MediaPlayer1.OpenAndPlay(path);  // the whole path, not the stored cut
  ShowSet(CurrentSet);
}

// Found where applying finds it; unreadable, it shows nothing, as the
// picture dialog's preview.
void TForm1::ShowFieldPicture(Field field) {
  std::string_view text = SetAt(CurrentSet)[field].View();
  if (!text.empty()) ShowPictureFullSize(Handle(), AnsiToWide(RowFilePath(CurrentSet, field)));
}

// Reported as browsing reports it when the media layer cannot open it.
void TForm1::PlayFieldSound(Field field) {
  std::string_view text = SetAt(CurrentSet)[field].View();
  if (!text.empty()) MediaPlayer1.OpenAndPlay(RowFilePath(CurrentSet, field));
}

void TForm1::FormDropFiles(HDROP drop) {
  std::optional<DroppedFile> dropped = TakeDroppedFile(drop);
  if (!dropped) return;
  HWND target = dropped->clientPoint ? ControlAt(Handle(), *dropped->clientPoint) : nullptr;
  for (const PathBox& box : kPathBoxes) {
    if (target != Control(box.box)) continue;
    if (box.sound) {
      StoreSound(box.field, dropped->path);
    } else {
      StorePicture(box.field, dropped->path);
    }
    return;
  }
  if (SaveChangesFirst()) LoadSetFileNamed(dropped->path);
}

void TForm1::Edit3DblClick() {
  ShowFieldPicture(Field::CorrectImage);
}
void TForm1::Edit4DblClick() {
  PlayFieldSound(Field::CorrectSound);
}
void TForm1::Edit5DblClick() {
  ShowFieldPicture(Field::WrongImage);
}
void TForm1::Edit6DblClick() {
  PlayFieldSound(Field::WrongSound);
}
void TForm1::Edit7DblClick() {
  ShowFieldPicture(Field::NormalImage);
}

void TForm1::Button5Click() {
  BrowsePicture(Field::CorrectImage);
}
void TForm1::Button6Click() {
  BrowseSound(Field::CorrectSound);
}
void TForm1::Button7Click() {
  BrowsePicture(Field::WrongImage);
}
void TForm1::Button8Click() {
  BrowseSound(Field::WrongSound);
}
void TForm1::Button9Click() {
  BrowsePicture(Field::NormalImage);
}

}  // namespace efx::ui
