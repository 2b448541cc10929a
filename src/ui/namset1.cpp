#include "ui/namset1.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#include "pack/pack_open.h"
#include "setfile/set_file.h"
#include "model/table_saved.h"
#include "setfile/unicode_set_file.h"
#include "startup/last_file_record.h"
#include "startup/startup.h"
#include "system/ansi_text.h"
#include "ui/controls/answering_wait.h"
#include "ui/controls/auto_select.h"
#include "ui/controls/error_report.h"
#include "ui/controls/glyph_button.h"
#include "ui/controls/hints.h"
#include "ui/controls/label.h"
#include "ui/controls/open_request.h"
#include "ui/controls/panel.h"
#include "ui/controls/record_request.h"
#include "ui/controls/window.h"
#include "ui/resource_ids.h"
#include "ui/wait_texts.h"

namespace efx::ui {

TForm1* Form1 = nullptr;

namespace {

constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL: no default button
constexpr COLORREF kHintColor = RGB(0, 255, 255);
constexpr UINT kHintPauseMs = 100;
// A set file's open gives up at kStartFileOpenLimit; a read still going on
// then goes on once the window shows, where it can be walked away from.
constexpr DWORD kStartReadLimitMs = static_cast<DWORD>(kStartFileOpenLimit.count()) + 200;
constexpr const char* kFieldBoxes[kFieldCount] = {"Edit2", "Edit3", "Edit4",
                                                  "Edit5", "Edit6", "Edit7"};

constexpr std::pair<const char*, const char*> kLabelledBoxes[] = {
    {"Label7", "Edit1"}, {"Label1", "Edit2"}, {"Label2", "Edit3"}, {"Label3", "Edit4"},
    {"Label4", "Edit5"}, {"Label5", "Edit6"}, {"Label6", "Edit7"}, {"Label9", "SpinEdit1"},
};

struct EventRow {
  const char* control;
  UINT code;
  void (TForm1::*handler)();
};

const EventRow kEvents[] = {
    {"Edit2", EN_CHANGE, &TForm1::Edit2Change},
    {"Edit3", EN_CHANGE, &TForm1::Edit3Change},
    {"Edit4", EN_CHANGE, &TForm1::Edit4Change},
    {"Edit5", EN_CHANGE, &TForm1::Edit5Change},
    {"Edit6", EN_CHANGE, &TForm1::Edit6Change},
    {"Edit7", EN_CHANGE, &TForm1::Edit7Change},
    {"SpinEdit1", EN_CHANGE, &TForm1::SpinEdit1Change},
    {"Edit3", kOpenRequest, &TForm1::Edit3DblClick},
    {"Edit4", kOpenRequest, &TForm1::Edit4DblClick},
    {"Edit5", kOpenRequest, &TForm1::Edit5DblClick},
    {"Edit6", kOpenRequest, &TForm1::Edit6DblClick},
    {"Edit7", kOpenRequest, &TForm1::Edit7DblClick},
    {"Edit4", kRecordRequest, &TForm1::Edit4Record},
    {"Edit6", kRecordRequest, &TForm1::Edit6Record},
    {"Button11", BN_CLICKED, &TForm1::Button11Click},
    {"Button12", BN_CLICKED, &TForm1::Button12Click},
    {"Button13", BN_CLICKED, &TForm1::Button13Click},
    {"Button14", BN_CLICKED, &TForm1::Button14Click},
    {"Button15", BN_CLICKED, &TForm1::Button15Click},
    {"Button16", BN_CLICKED, &TForm1::Button16Click},
    {"Button17", BN_CLICKED, &TForm1::Button17Click},
    {"Button5", BN_CLICKED, &TForm1::Button5Click},
    {"Button6", BN_CLICKED, &TForm1::Button6Click},
    {"Button7", BN_CLICKED, &TForm1::Button7Click},
    {"Button8", BN_CLICKED, &TForm1::Button8Click},
    {"Button9", BN_CLICKED, &TForm1::Button9Click},
    {"Button1", BN_CLICKED, &TForm1::Button1Click},
    {"Button3", BN_CLICKED, &TForm1::Button3Click},
    {"Button4", BN_CLICKED, &TForm1::Button4Click},
    {"Button10", BN_CLICKED, &TForm1::Button10Click},
    // The glyph buttons notify as push buttons do.
    {"SpeedButton1", BN_CLICKED, &TForm1::SpeedButton1Click},
    {"SpeedButton2", BN_CLICKED, &TForm1::SpeedButton2Click},
    // Its key, F5, does what a click does.
    {"SpeedButton1", kShortcutCode, &TForm1::SpeedButton1Click},
};

// 0 is the template set; nothing outside 0 to 20 may index the table.
int SetForSelectorValue(int value) {
  if (value < 0) return 1;
  return std::min(value, kSetCount - 1);
}

// Each dialog opens on a type that lists every file it takes, its name short
// enough to be read whole.
FileDialogSpec SetFileDialog(FileDialogKind kind, const wchar_t* defaultExt) {
  return {kind,
          L"設定ファイル（すべての種類）|*.nam;*.zip|"
          L"namefile(*.nam)|*.nam|all file(*.*)|*.*|セットファイルと絵・音(*.zip)|*.zip",
          defaultExt};
}

}  // namespace

TForm1::TForm1(HWND owner, std::optional<std::string> setFile)
    : OpenDialog1({FileDialogKind::Open,
                   L"音（すべての種類）|*.wav;*.mid;*.mp3;*.m4a;*.wma;*.flac;*.ogg|"
                   L"wav(*.wav)|*.wav|wav,mid(*.wav,*.mid)|*.wav;*.mid",
                   L"", true}),
      OpenPictureDialog1({FileDialogKind::OpenPicture,
                          L"絵（すべての種類）|*.bmp;*.png;*.jpg;*.jpeg;*.gif|"
                          L"ﾋﾞｯﾄﾏｯﾌﾟ（*.bmp)|*.bmp",
                          L""}),
      OpenDialog2(SetFileDialog(FileDialogKind::Open, L"")),
      SaveDialog1(SetFileDialog(FileDialogKind::Save, L"nam")),
      namedSetFile_(std::move(setFile)) {
  window_.onCommand = [this](int id, int code) { OnCommand(id, code); };
  window_.onDestroy = [this] { FormDestroy(); };
  window_.onClose = [this] { return FormCloseQuery(); };
  window_.onHelp = [this] {
    if (!waiting_) SpeedButton2Click();
  };
  window_.onDropFiles = [this](HDROP drop) { FormDropFiles(drop); };
  window_.Create({kForm1Caption, kForm1Bounds, FontFor(kForm1Font), owner, EFX_IDI_PROGRAM});
  CreateControls();
  ListenToPathBoxes();
  SetShortcutKeys();
  ArrangeTabOrder();
  PlaceLabelsBeforeTheirBoxes();
  window_.ControlsPlaced();
  eventsOn_ = true;
  try {
    FormCreate();
  } catch (const std::exception&) {
    ReportCurrentException();
  }
}

TForm1::~TForm1() {
  eventsOn_ = false;
  for (HWND control : controls_) RemoveHint(control);
  if (Form1 == this) Form1 = nullptr;
}

HWND TForm1::Control(std::string_view name) const {
  return controls_[Form1RowIndex(name)];
}

void TForm1::Show() {
  window_.Show(Control("Button1"));
  if (startLoad_) FinishStartLoad();
  ReportMissingRecord();
}

// Over the shown window, so that she sees "no file" and the defaults it
// speaks of; once a start.
void TForm1::ReportMissingRecord() {
  const std::string missing = MissingRecordedFile();
  if (missing.empty() || missingReported_) return;
  missingReported_ = true;
  const std::wstring text =
      L"前回の設定ファイルが見つかりません。\n\n" + AnsiToWide(missing) +
      L"\n\nUSBメモリーやネットワークのドライブにあるときは、つないでから、もう一度起動して"
      L"ください。今は初めの設定を表示しています。\n「読込み」「書込み」「初期化」で"
      L"ほかのファイルにするまでは、「おしまい」で終わっても、このファイルの名前を覚えておきます。";
  MessageBoxW(Handle(), text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONWARNING);
}

// As the load button opens one, the window answering meanwhile; walked
// away from, the window keeps the defaults and the record its file.
void TForm1::FinishStartLoad() {
  StartLoad start = std::move(*startLoad_);
  startLoad_.reset();
  if (!start.work) {
    const std::shared_ptr<SetLoad> load = start.load;
    start.work = std::make_unique<StartedWork>([load] { load->Run(); });
  }
  LoadOutcome outcome = LoadOutcome::NotOpened;
  try {
    if (WaitFor(*start.work, kOpening) == WaitEnd::Done) {
      outcome = TakeStartFile(*start.load);
    } else {
      LeaveStartFile(start.load->Name());
    }
  } catch (const std::exception&) {
    ReportCurrentException();
  }
  ShowSet(CurrentSet);
  if (outcome == LoadOutcome::Loaded) NoteTableIsFile(SetFileName);
  ShowFileName();
  SpinEdit1.SetValue(CurrentSet);
  ReportRefusedPack(outcome, start.load->Name());
}

WaitEnd TForm1::WaitFor(StartedWork& work, const wchar_t* doing, WorkProgress* progress) {
  waiting_ = true;
  WaitEnd end = WaitEnd::Left;
  try {
    end = WaitAnswering(Handle(), work, doing, progress, Control("Button1"));
  } catch (...) {
    waiting_ = false;
    throw;
  }
  waiting_ = false;
  // Asked for again once the handler that waited has ended.
  switch (std::exchange(closeAsked_, CloseAsked::None)) {
    case CloseAsked::Close:
      PostMessageW(Handle(), WM_CLOSE, 0, 0);
      break;
    case CloseAsked::Quit:
      PostMessageW(Handle(), WM_COMMAND, MAKEWPARAM(ControlId(Control("Button1")), BN_CLICKED),
                   reinterpret_cast<LPARAM>(Control("Button1")));
      break;
    case CloseAsked::None:
      break;
  }
  return end;
}

// During a wait the caption's close and Alt+F4 end it first.
bool TForm1::FormCloseQuery() {
  if (waiting_) {
    closeAsked_ = CloseAsked::Close;
    LeaveWait();
    return false;
  }
  return SaveChangesFirst();
}

void TForm1::QuitWhenClosed() {
  quitWhenClosed_ = true;
}

void TForm1::FormDestroy() {
  help_.Quit(Handle());
  if (quitWhenClosed_) PostQuitMessage(0);
}

void TForm1::CreateControls() {
  auto rows = Form1Layout();
  for (size_t i = 0; i < rows.size(); ++i) {
    HWND parent = rows[i].parent ? Control(rows[i].parent) : Handle();
    controls_[i] = CreateControl(rows[i], parent, kFirstControlId + static_cast<int>(i));
  }
}

HWND TForm1::CreateControl(const ControlRow& row, HWND parent, int id) {
  HFONT font = FontFor(row.font.face ? row.font : kForm1Font);
  HWND control = nullptr;
  switch (row.kind) {
    case ControlKind::PushButton:
      control = CreateChild(parent, {L"BUTTON", row.text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                     0, row.bounds, id});
      break;
    case ControlKind::Edit:
    case ControlKind::ReadOnlyEdit: {
      DWORD readOnly = row.kind == ControlKind::ReadOnlyEdit ? ES_READONLY : 0;
      control = CreateChild(parent,
                            {L"EDIT", row.text, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | readOnly,
                             WS_EX_CLIENTEDGE, row.bounds, id});
      SelectAllOnFocus(control);
      break;
    }
    case ControlKind::Label:
      return CreateLabel(parent, id, {row.bounds.left, row.bounds.top}, row.text, font,
                         row.background);
    case ControlKind::Panel:
      return CreatePanel(parent, id, row.bounds);
    case ControlKind::GlyphButton:
      return CreateGlyphButton(parent, id, row.bounds, row.glyph, row.hint);
    case ControlKind::SpinEdit:
      SpinEdit1 = SpinEdit::Create(parent, id, row.bounds, {});
      control = SpinEdit1.Handle();
      SetWindowTextW(control, row.text);
      break;
  }
  SetFont(control, font);
  return control;
}

// The apply button takes no focus, so no Enter or Space presses it: F5, the
// key that runs things in many programs, does, wherever the focus is.
void TForm1::SetShortcutKeys() {
  const ACCEL keys[] = {{FVIRTKEY, VK_F5, static_cast<WORD>(ControlId(Control("SpeedButton1")))}};
  window_.SetShortcuts(keys);
}

// Keyboard navigation follows each parent's child order.
void TForm1::ArrangeTabOrder() {
  auto rows = Form1Layout();
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rows[a].tabOrder < rows[b].tabOrder; });
  for (size_t i : order) {
    if (rows[i].tabOrder == kNoTab) continue;
    SetWindowPos(controls_[i], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// A screen reader names an edit box by the label just before it in the
// child order; labels take no focus, so the Tab walk stays as it is.
void TForm1::PlaceLabelsBeforeTheirBoxes() {
  for (const auto& [label, box] : kLabelledBoxes) {
    HWND before = GetWindow(Control(box), GW_HWNDPREV);
    SetWindowPos(Control(label), before ? before : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void TForm1::OnCommand(int id, int code) {
  size_t row = static_cast<size_t>(id - kFirstControlId);
  if (!eventsOn_ || row >= controls_.size()) return;
  const char* name = Form1Layout()[row].name;
  // Only おしまい is pressable while the window waits.
  if (waiting_ && std::strcmp(name, "Button1") != 0) return;
  for (const EventRow& event : kEvents) {
    if (event.code == static_cast<UINT>(code) && std::strcmp(event.control, name) == 0) {
      (this->*event.handler)();
    }
  }
}

// Once a start: the five files go where the teacher may not look for them.
void TForm1::ReportStartFolder() {
  const std::wstring text =
      L"efxtune.exe のあるフォルダーの名前に、このパソコンで使えない文字があります。\n"
      L"絵と音は、作業フォルダー " +
      AnsiToWide(StartDir) + L" に入れます。";
  MessageBoxW(Handle(), text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONWARNING);
}

void TForm1::FormCreate() {
  SetTextA(Control("Edit1"), "");
  LoadOutcome outcome = LoadOutcome::Loaded;
  try {
    // A pack takes a while to unpack: it is opened once the window shows, as
    // is a set file whose read has not ended by the open's limit.
    const std::string name = PrepareStart(namedSetFile_);
    auto load = std::make_shared<SetLoad>(name, kStartFileOpenLimit);
    startLoad_ = StartLoad{load, nullptr};
    if (!IsPackName(name)) {
      startLoad_->work = std::make_unique<StartedWork>([load] { load->Run(); });
      if (startLoad_->work->EndsWithin(kStartReadLimitMs)) {
        const StartLoad start = std::move(*startLoad_);
        startLoad_.reset();
        start.work->ThrowFailure();
        outcome = TakeStartFile(*start.load);
      }
    }
  } catch (const std::exception&) {
    // Reported, and the window still shows set 1, the file name and hints.
    ReportCurrentException();
  }
  ShowSet(CurrentSet);
  NoteTableIsFile(outcome == LoadOutcome::Loaded && !startLoad_ ? SetFileName : std::string());
  if (!startLoad_) ShowFileName();
  EnableHints({kHintColor, kHintPauseMs, 50, 2500, FontFor(kForm1Font)});
  auto rows = Form1Layout();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].hint) SetHint(controls_[i], rows[i].hint);
  }
  if (StartFolderFellBack()) ReportStartFolder();
  // A refused pack is rare: its name is read again rather than kept.
  if (IsRefusedPack(outcome)) {
    ReportRefusedPack(outcome, namedSetFile_ ? *namedSetFile_ : ReadLastFileRecord());
  }
}

// The boxes are Unicode: bytes that are no valid Shift-JIS (a lead byte left
// alone by the 255-byte cut) would not come back out of them as they went in.
// So the change handlers stand aside and the shown bytes themselves are
// stored; only the zero-byte cut changes a field. A field whose bytes do not
// hold its text shows the text itself.
void TForm1::ShowSet(int n) {
  for (int f = 0; f < kFieldCount; ++f) {
    const FieldText& text = SetAt(n).fields[f];
    std::string_view field = text.View();
    std::string shown(field.substr(0, field.find('\0')));
    showingSet_ = true;
    if (text.Said().empty()) {
      SetTextA(Control(kFieldBoxes[f]), shown);
    } else {
      SetWindowTextW(Control(kFieldBoxes[f]), FieldSays(text).c_str());
    }
    showingSet_ = false;
    if (shown.size() != field.size()) StoreFieldText(static_cast<Field>(f), shown);
  }
  MarkMissingFiles();
}

void TForm1::ShowFileName() {
  SetTextA(Control("Edit1"), SetFileName);
}

void TForm1::StoreEditText(Field field) {
  if (showingSet_) return;
  StoreFieldSaid(field, TextW(Control(kFieldBoxes[static_cast<int>(field)])));
  MarkMissingFiles();
}

void TForm1::DefaultField(Field field) {
  CopyFieldFromTemplate(field);
  ShowSet(CurrentSet);
}

void TForm1::Edit2Change() {
  StoreEditText(Field::SetName);
}
void TForm1::Edit3Change() {
  StoreEditText(Field::CorrectImage);
}
void TForm1::Edit4Change() {
  StoreEditText(Field::CorrectSound);
}
void TForm1::Edit5Change() {
  StoreEditText(Field::WrongImage);
}
void TForm1::Edit6Change() {
  StoreEditText(Field::WrongSound);
}
void TForm1::Edit7Change() {
  StoreEditText(Field::NormalImage);
}

void TForm1::SpinEdit1Change() {
  CurrentSet = SetForSelectorValue(SpinEdit1.Value());
  ShowSet(CurrentSet);
}

void TForm1::Button11Click() {
  DefaultField(Field::SetName);
}
void TForm1::Button12Click() {
  DefaultField(Field::CorrectImage);
}
void TForm1::Button13Click() {
  DefaultField(Field::CorrectSound);
}
void TForm1::Button14Click() {
  DefaultField(Field::WrongImage);
}
void TForm1::Button15Click() {
  DefaultField(Field::WrongSound);
}
void TForm1::Button16Click() {
  DefaultField(Field::NormalImage);
}

void TForm1::Button17Click() {
  CopySetFromTemplate();
  ShowSet(CurrentSet);
}

}  // namespace efx::ui
