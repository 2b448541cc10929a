// The command buttons: initialise, load, save, apply, help and quit.
#include "model/apply_set.h"
#include "model/effect_set.h"
#include "pack/pack_open.h"
#include "setfile/set_file.h"
#include "pack/set_save.h"
#include "model/start_dir.h"
#include "model/table_saved.h"
#include "setfile/unicode_set_file.h"
#include "startup/last_file_record.h"
#include "system/ansi_path.h"
#include "system/ansi_text.h"
#include "ui/apply_report.h"
#include "ui/controls/answering_wait.h"
#include "ui/controls/warning_dialog.h"
#include "ui/set_file_refusal.h"
#include "ui/namset1.h"

namespace efx::ui {
namespace {

constexpr char kHelpFile[] = "efxtune.hlp";
constexpr wchar_t kQuitCaption[] = L"警告";
constexpr wchar_t kPackSaving[] = L"絵・音とセットファイルをzipファイルに書き込んでいます…";
constexpr wchar_t kQuitQuestion[] = L"終了します。(ファイルのセーブはしてありますか？)";

// Applying may turn a long sound or a large picture first; no message is
// handled meanwhile, so the cursor stays until it is put back.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace

// The selector follows, so that it always names the set in the boxes.
void TForm1::Button3Click() {
  if (!SaveChangesFirst()) return;
  DropUnopenedRecord();
  ResetAllSets();
  LoadedSetFileText = {};  // a new set file
  CurrentSet = 1;
  ShowSet(CurrentSet);
  SpinEdit1.SetValue(CurrentSet);
  NoteTableIsFile({});
}

void TForm1::Button4Click() {
  if (!SaveChangesFirst()) return;
  std::optional<std::string> path = OpenDialog2.Execute(Handle());
  if (path) LoadSetFileNamed(*path);
}

void TForm1::LoadSetFileNamed(const std::string& path) {
  if (!IsPackName(path) && RefusedAsNoSetFile(Handle(), path)) return;
  DropUnopenedRecord();
  SetFileName = path;
  LoadOutcome outcome = LoadOutcome::NotOpened;
  // A pack of many photos takes a while to unpack: the window answers meanwhile.
  if (IsPackName(path)) {
    RunWhileAnswering(Handle(), [&outcome] { outcome = LoadSetOrPack(); });
  } else {
    outcome = LoadSetOrPack();
  }
  ShowSet(CurrentSet);
  if (outcome == LoadOutcome::Loaded) NoteTableIsFile(SetFileName);
  ShowFileName();
  // A file that could not be opened leaves the current set, and so the
  // selector, as they were; a full path is never "no file".
  if (SetFileName != kNoFile) SpinEdit1.SetValue(CurrentSet);
  ReportRefusedPack(outcome, path);
}

// No save without the dialog: the user names the file every time. A name
// ending in ".zip" (the dialog's third type gives one) saves a pack.
// It opens on the file the table came from, so that Enter saves it there.
void TForm1::Button10Click() {
  SaveDialog1.ProposeFile(AnsiToWide(TableFile()));
  std::optional<std::string> path = SaveDialog1.Execute(Handle());
  if (!path) return;
  if (!IsPackName(*path)) {
    DropUnopenedRecord();
    const CopiedFiles copied = SaveSetFileKeepingPackFiles(*path);
    if (copied.count > 0) ShowSet(CurrentSet);
    if (SetFileName == *path) NoteTableIsFile(*path);
    ShowFileName();
    ReportFilesCopied(copied);
    return;
  }
  // The old pack may lie on a share that does not answer.
  std::vector<FieldRow> dropped;
  RunWhileAnswering(Handle(), [&] { dropped = RowsASaveWouldDrop(*path); });
  if (!ConfirmDroppingRows(dropped)) return;
  SavePackShowingProgress(*path, dropped);
}

// A pack of many photos takes a while to write, onto a USB stick or a share
// longer: the window answers, shows how far it has come and may cancel it,
// which keeps the old pack and SetFileName. Rows she agreed to drop are not
// named again.
void TForm1::SavePackShowingProgress(const std::string& path,
                                     const std::vector<FieldRow>& dropped) {
  const std::string before = SetFileName;
  WorkProgress progress;
  std::vector<FieldRow> leftOut;
  RunWithProgress(Handle(), kPackSaving, progress, [&] { leftOut = SavePack(path, &progress); });
  if (SetFileName != before) DropUnopenedRecord();
  if (SetFileName == path && !progress.cancelled) NoteTableIsFile(path);
  ShowFileName();
  if (LastPackTooLarge) {
    ReportPackTooLarge(*LastPackTooLarge);
    return;
  }
  if (SetFileName == path && !progress.cancelled && leftOut != dropped) {
    ReportRowsLeftOut(leftOut);
  }
}

// A row that kept its old file would leave the drill showing two sets mixed:
// she is told which and why. A full success stays quiet.
void TForm1::SpeedButton1Click() {
  ApplyOutcome outcome;
  {
    WaitCursor waiting;
    outcome = ApplyCurrentSetTelling();
  }
  ReportApplyOutcome(Handle(), outcome, SetAt(CurrentSet));
}

void TForm1::SpeedButton2Click() {
  help_.ShowContents(Handle(), PathInFolder(StartDir, kHelpFile));
}

// Only a confirmed quit records the set file; a record that cannot be
// written throws and the window stays.
void TForm1::Button1Click() {
  if (!ConfirmWarning(Handle(), kQuitCaption, kQuitQuestion)) return;
  if (!SaveChangesFirst()) return;
  WriteLastFileRecord();
  DestroyWindow(Handle());
}

}  // namespace efx::ui
