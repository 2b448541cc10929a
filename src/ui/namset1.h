#pragma once
// The main window, Form1: the set editor, the command buttons, the file-name
// box. Handlers call the model and then show the result themselves.
#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/effect_set.h"
#include "pack/pack_save.h"
#include "pack/set_loading.h"
#include "pack/set_save.h"
#include "ui/controls/answering_wait.h"
#include "ui/controls/file_dialog.h"
#include "ui/controls/form_window.h"
#include "ui/controls/media_player.h"
#include "ui/controls/spin_edit.h"
#include "ui/help_window.h"
#include "ui/namset1_layout.h"

namespace efx::ui {

class TForm1 {
 public:
  // Creates the window from its layout, hidden, and runs FormCreate, whose
  // start-up loads setFile when the command line named one (empty: a name
  // that could not be had), else the recorded set file.
  explicit TForm1(HWND owner, std::optional<std::string> setFile = std::nullopt);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return window_.Handle(); }
  HWND Control(std::string_view name) const;
  // Shows the window with the focus on Button1; then opens the pack that
  // start-up names, if it names one, and names a recorded set file that it
  // found nowhere.
  void Show();
  // Closing this window then ends the message loop.
  void QuitWhenClosed();

  void FormCreate();
  void ShowSet(int n);

  void Edit2Change();
  void Edit3Change();
  void Edit4Change();
  void Edit5Change();
  void Edit6Change();
  void Edit7Change();
  void SpinEdit1Change();
  // A double-click on a path box, or its key, plays its sound or shows its
  // picture; nothing is stored.
  void Edit3DblClick();
  void Edit4DblClick();
  void Edit5DblClick();
  void Edit6DblClick();
  void Edit7DblClick();
  // Ctrl+R in a sound box, or its context menu: the recording window, whose
  // take, once used, is kept beside the set file and named by the row.
  void Edit4Record();
  void Edit6Record();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button11Click();
  void Button12Click();
  void Button13Click();
  void Button14Click();
  void Button15Click();
  void Button16Click();
  void Button17Click();
  void Button1Click();
  void Button3Click();
  void Button4Click();
  void Button10Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  // Explorer's drop: a path box takes the file as its browse button would,
  // anywhere else the file is loaded as the load button would.
  void FormDropFiles(HDROP drop);

  SpinEdit SpinEdit1;
  MediaPlayer MediaPlayer1;
  FileDialog OpenDialog1;
  FileDialog OpenPictureDialog1;
  FileDialog OpenDialog2;
  FileDialog SaveDialog1;

 private:
  void CreateControls();
  HWND CreateControl(const ControlRow& row, HWND parent, int id);
  void ArrangeTabOrder();
  void ListenToPathBoxes();
  void SetShortcutKeys();
  void PlaceLabelsBeforeTheirBoxes();
  void OnCommand(int id, int code);
  void StoreEditText(Field field);
  void DefaultField(Field field);
  void BrowsePicture(Field field);
  void BrowseSound(Field field);
  // named: the path as it is named, kept whole in the field; path: in code page 932.
  void StorePicture(Field field, const std::wstring& named);
  void StoreSound(Field field, const std::string& path, const std::wstring& named);
  void ShowFieldPicture(Field field);
  void PlayFieldSound(Field field);
  void RecordSound(Field field);
  void MarkMissingFiles();
  void ReportMissingFile(Field field);
  void LoadSetFileNamed(const std::string& path);
  void SavePackShowingProgress(const std::string& path, const std::vector<FieldRow>& dropped);
  void ShowFileName();
  void ReportStartFolder();
  void ReportMissingRecord();
  void ReportRefusedPack(LoadOutcome outcome, const std::string& pack);
  void ReportRowsLeftOut(const std::vector<FieldRow>& rows);
  void ReportPackTooLarge(const PackTooLarge& tooLarge);
  // Whether the teacher lets a save over a pack drop the rows (none: yes).
  bool ConfirmDroppingRows(const std::vector<FieldRow>& rows);
  // With work not yet saved, asks whether to save it first; false when the
  // teacher cancels or the save did not happen.
  bool SaveChangesFirst();
  void ReportFilesCopied(const CopiedFiles& copied);
  void FormDestroy();
  void FinishStartLoad();
  void LoadWaiting(const std::string& path);
  // WaitAnswering with おしまい left pressable; a close or quit asked for
  // meanwhile leaves the wait and follows it.
  WaitEnd WaitFor(StartedWork& work, const wchar_t* doing, WorkProgress* progress = nullptr);
  bool FormCloseQuery();

  // A start's load still going on once the window shows.
  struct StartLoad {
    std::shared_ptr<SetLoad> load;
    std::unique_ptr<StartedWork> work;
  };

  std::optional<std::string> namedSetFile_;
  std::optional<StartLoad> startLoad_;
  bool waiting_ = false;
  enum class CloseAsked { None, Close, Quit } closeAsked_ = CloseAsked::None;
  bool missingReported_ = false;
  Help help_;  // outlives window_, whose destruction closes the help
  bool quitWhenClosed_ = false;
  FormWindow window_;
  std::array<HWND, kForm1ControlCount> controls_{};
  bool eventsOn_ = false;
  bool showingSet_ = false;
};

// The program's main window while it runs.
extern TForm1* Form1;

}  // namespace efx::ui
