// The browse buttons of the set editor and files dropped on the window: a
// chosen path goes into the current set at once; a chosen sound is also
// played once. A path box opened again plays or shows its file, and shows in
// red while its file is found nowhere.
#include "model/effect_set.h"
#include "media/voice_capture.h"
#include "model/field_file.h"
#include "model/recorded_sound.h"
#include "model/start_dir.h"
#include "setfile/unicode_set_file.h"
#include "system/ansi_text.h"
#include "ui/controls/dropped_file.h"
#include "ui/controls/edit_colour.h"
#include "ui/controls/error_report.h"
#include "ui/controls/open_request.h"
#include "ui/controls/picture_popup.h"
#include "ui/controls/record_request.h"
#include "ui/controls/window.h"
#include "ui/field_labels.h"
#include "ui/namset1.h"
#include "ui/record_window.h"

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

constexpr COLORREF kMissingColour = RGB(255, 0, 0);

// A fixed disk answers at once, and so does a drive letter that names no drive
// (a USB stick taken out); a share, a removable disk or a device may take
// seconds or never answer, and the window must not wait for them.
bool AnswersAtOnce(const std::string& folderOrPath) {
  if (folderOrPath.size() < 3 || folderOrPath[1] != ':' || folderOrPath[2] != '\\') return false;
  const UINT type = GetDriveTypeA(folderOrPath.substr(0, 3).c_str());
  return type == DRIVE_FIXED || type == DRIVE_RAMDISK || type == DRIVE_NO_ROOT_DIR;
}

// Whether the row's file is surely found nowhere: every place it may be
// looked for answers at once.
bool FoundNowhere(int set, Field field) {
  const std::string text(SetAt(set)[field].View());
  if (text.empty()) return false;
  const bool absolute = text.size() >= 2 && (text[1] == ':' || text.substr(0, 2) == "\\\\");
  if (!AnswersAtOnce(absolute ? text : StartDir)) return false;
  if (!SetFileFolder.empty() && !AnswersAtOnce(SetFileFolder)) return false;
  return LocateRowFile(set, field).place == FieldPlace::Missing;
}

}  // namespace

void TForm1::MarkMissingFiles() {
  for (const PathBox& box : kPathBoxes) {
    const bool missing = FoundNowhere(CurrentSet, box.field);
    SetEditTextColour(Control(box.box), missing ? std::optional(kMissingColour) : std::nullopt);
  }
}

// In place of a preview that would show or play nothing.
void TForm1::ReportMissingFile(Field field) {
  const std::wstring text =
      std::wstring(FieldLabelText(field)) + L"のファイルが見つかりません。\n\n" +
      FieldSays(SetAt(CurrentSet)[field]) +
      L"\n\n消したり、動かしたり、名前を変えたりしていないか、USBメモリーが差してあるか"
      L"確かめてください。";
  MessageBoxW(Handle(), text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONWARNING);
}

void TForm1::ListenToPathBoxes() {
  for (const PathBox& box : kPathBoxes) {
    RequestOpenOnDoubleClick(Control(box.box));
    if (box.sound) RequestRecordingFromBox(Control(box.box));
  }
}

void TForm1::BrowsePicture(Field field) {
  std::optional<std::string> path = OpenPictureDialog1.Execute(Handle());
  if (path) StorePicture(field, OpenPictureDialog1.LastFile());
}

void TForm1::BrowseSound(Field field) {
  std::optional<std::string> path = OpenDialog1.Execute(Handle());
  if (path) return StoreSound(field, *path, OpenDialog1.LastFile());
  if (OpenDialog1.RecordingAsked()) RecordSound(field);
}

void TForm1::StorePicture(Field field, const std::wstring& named) {
  StoreFieldSaid(field, named);
  ShowSet(CurrentSet);
}

// A sound that cannot be opened ends here, its path already stored and the
// box not yet refreshed.
void TForm1::StoreSound(Field field, const std::string& path, const std::wstring& named) {
  StoreFieldSaid(field, named);
  MediaPlayer1.OpenAndPlay(path);  // the whole path, not the stored cut
  ShowSet(CurrentSet);
}

// Found where applying finds it; unreadable, it shows nothing, as the
// picture dialog's preview.
void TForm1::ShowFieldPicture(Field field) {
  if (SetAt(CurrentSet)[field].View().empty()) return;
  const FieldFile file = LocateRowFile(CurrentSet, field);
  if (file.place == FieldPlace::Missing) return ReportMissingFile(field);
  ShowPictureFullSize(Handle(), AnsiToWide(file.path));
}

// Reported as browsing reports it when the media layer cannot open it.
void TForm1::PlayFieldSound(Field field) {
  if (SetAt(CurrentSet)[field].View().empty()) return;
  const FieldFile file = LocateRowFile(CurrentSet, field);
  if (file.place == FieldPlace::Missing) return ReportMissingFile(field);
  MediaPlayer1.OpenAndPlay(file.path);
}

// Nothing is written before the teacher uses the take.
void TForm1::RecordSound(Field field) {
  if (!VoiceCapture::AnyDevice()) {
    MessageBoxW(Handle(), kNoRecordingDevice, ApplicationTitle().c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  const std::optional<std::vector<std::int16_t>> take = RecordTake(Handle(), FieldLabelText(field));
  if (!take) return;
  const std::optional<RecordingPlace> saved = SaveRecording(CurrentSet, field, *take, kCaptureRate);
  if (!saved) {
    const std::wstring text = L"録音した声をファイルにできませんでした。\n\n" +
                              AnsiToWide(PlaceForRecording(CurrentSet, field).path) +
                              L"\n\nディスクがいっぱいか、書き込めない場所です。欄は元のままです。";
    MessageBoxW(Handle(), text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  StoreFieldText(field, saved->field);
  ShowSet(CurrentSet);
}

void TForm1::FormDropFiles(HDROP drop) {
  std::optional<DroppedFile> dropped = TakeDroppedFile(drop);
  // Nothing is taken while the window waits.
  if (!dropped || waiting_) return;
  HWND target = dropped->clientPoint ? ControlAt(Handle(), *dropped->clientPoint) : nullptr;
  for (const PathBox& box : kPathBoxes) {
    if (target != Control(box.box)) continue;
    if (box.sound) {
      StoreSound(box.field, dropped->path, dropped->named);
    } else {
      StorePicture(box.field, dropped->named);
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

void TForm1::Edit4Record() {
  RecordSound(Field::CorrectSound);
}
void TForm1::Edit6Record() {
  RecordSound(Field::WrongSound);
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
