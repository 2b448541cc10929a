// The command buttons: initialise, load, save, apply, help and quit.
#include <atomic>
#include <chrono>
#include <optional>

#include "model/apply_set.h"
#include "model/effect_set.h"
#include "pack/pack_open.h"
#include "pack/set_save.h"
#include "setfile/not_a_set_file.h"
#include "setfile/set_file.h"
#include "model/start_dir.h"
#include "model/table_saved.h"
#include "setfile/unicode_set_file.h"
#include "startup/last_file_record.h"
#include "system/ansi_path.h"
#include "system/ansi_text.h"
#include "system/folder_lock.h"
#include "system/replace_file.h"
#include "ui/apply_report.h"
#include "ui/controls/error_report.h"
#include "ui/controls/warning_dialog.h"
#include "ui/set_file_refusal.h"
#include "ui/namset1.h"
#include "ui/wait_texts.h"

namespace efx::ui {
namespace {

constexpr char kHelpFile[] = "efxtune.hlp";
constexpr wchar_t kQuitCaption[] = L"警告";
constexpr wchar_t kApplyCancelled[] =
    L"キャンセルしました。絵・音は入れ替えていません（前のままです）。";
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

// The file is read, and a pack unpacked, beside the window, which answers
// meanwhile: a share that stops answering is walked away from, leaving the
// table, the file named and the record as they were.
void TForm1::LoadSetFileNamed(const std::string& path) {
  const auto load = std::make_shared<SetLoad>(path, std::nullopt);
  const auto notASetFile = std::make_shared<bool>(false);
  StartedWork work([load, notASetFile] {
    if (!IsPackName(load->Name()) && IsPlainlyNotASetFile(load->Name())) {
      *notASetFile = true;
      return;
    }
    load->Run();
  });
  try {
    if (WaitFor(work, IsPackName(path) ? kPackOpening : kOpening) == WaitEnd::Left) return;
  } catch (...) {
    // A read error part-way: the file named is the one that failed, as before.
    SetFileName = path;
    throw;
  }
  if (*notASetFile) {
    ReportNotASetFile(Handle(), path);
    return;
  }
  DropUnopenedRecord();
  const LoadOutcome outcome = load->Take();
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
  const auto look = std::make_shared<OldPackLook>(*path);
  StartedWork work([look] { look->Run(); });
  if (WaitFor(work, kOldPackReading) == WaitEnd::Left) return;
  if (!ConfirmDroppingRows(look->Dropped())) return;
  SavePackShowingProgress(*path, look->Dropped());
}

// A pack of many photos takes a while to write, onto a USB stick or a share
// longer: the window answers, shows how far it has come and may cancel it,
// which keeps the old pack and SetFileName; a read that does not come back is
// walked away from, its unfinished file removed. Rows she agreed to drop are
// not named again.
void TForm1::SavePackShowingProgress(const std::string& path,
                                     const std::vector<FieldRow>& dropped) {
  const auto save = std::make_shared<PackSave>(path);
  const auto progress = std::make_shared<WorkProgress>();
  StartedWork work([save, progress] { save->Run(progress.get()); });
  const auto leave = [&progress] {
    progress->cancelled = true;
    DiscardPreparedFiles();
  };
  WaitEnd end = WaitEnd::Left;
  try {
    end = WaitFor(work, kPackSaving, progress.get());
  } catch (...) {
    leave();
    throw;
  }
  if (end == WaitEnd::Left) {
    leave();
    return;
  }
  const std::string before = SetFileName;
  const std::vector<FieldRow> leftOut = save->Finish();
  if (SetFileName != before) DropUnopenedRecord();
  if (SetFileName == path) NoteTableIsFile(path);
  ShowFileName();
  if (LastPackTooLarge) {
    ReportPackTooLarge(*LastPackTooLarge);
    return;
  }
  if (SetFileName == path && leftOut != dropped) ReportRowsLeftOut(leftOut);
}

// A row that kept its old file would leave the drill showing two sets mixed:
// she is told which and why. A full success stays quiet. Another apply into
// the drill's folder may hold it for a while: the window answers meanwhile,
// and a cancel applies nothing and says so.
void TForm1::SpeedButton1Click() {
  struct Taking {
    std::optional<FolderLock> lock;
    std::atomic<bool> givenUp{false};
  };
  const auto taking = std::make_shared<Taking>();
  // A folder nobody holds is had at once: keys and clicks already on their
  // way (おしまい right after F5) come after the apply, as they always did.
  taking->lock.emplace(StartDir, std::chrono::steady_clock::now());
  if (taking->lock->Busy()) {
    taking->lock.reset();
    const auto deadline = std::chrono::steady_clock::now() + kDrillFolderWait;
    StartedWork work([taking, folder = StartDir, deadline] {
      taking->lock.emplace(folder, deadline, &taking->givenUp);
    });
    if (WaitFor(work, kApplyWaiting) == WaitEnd::Left) {
      taking->givenUp = true;
      MessageBoxW(Handle(), kApplyCancelled, ApplicationTitle().c_str(),
                  MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
  ApplyOutcome outcome;
  if (taking->lock->Busy()) {
    outcome = FolderBusyOutcome();
  } else {
    WaitCursor waiting;
    outcome = ApplyCurrentSetHeld().value_or(ApplyOutcome());
  }
  taking->lock.reset();
  ReportApplyOutcome(Handle(), outcome, SetAt(CurrentSet));
}

void TForm1::SpeedButton2Click() {
  help_.ShowContents(Handle(), PathInFolder(StartDir, kHelpFile));
}

// Only a confirmed quit records the set file; a record that cannot be
// written throws and the window stays.
void TForm1::Button1Click() {
  if (waiting_) {
    closeAsked_ = CloseAsked::Quit;
    LeaveWait();
    return;
  }
  if (!ConfirmWarning(Handle(), kQuitCaption, kQuitQuestion)) return;
  if (!SaveChangesFirst()) return;
  WriteLastFileRecord();
  DestroyWindow(Handle());
}

}  // namespace efx::ui
