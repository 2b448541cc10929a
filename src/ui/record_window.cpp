// The recording window: its controls as data rows, a timer that takes in what
// the microphone delivered and moves the meter.
#include "ui/record_window.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "media/voice_capture.h"
#include "media/voice_take.h"
#include "system/lazy_dll.h"
#include "ui/controls/dialog_template.h"
#include "ui/controls/error_report.h"
#include "ui/controls/font.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kMeterClass[] = L"EfxLevelMeter";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMs = 30;
// Full scale of the meter. ShowProgress scales to it and MeterProc divides by it, so both must use
// the same number.
constexpr int kMeterSteps = 1000;
// The level at which the meter is empty; 0 dB fills it.
constexpr double kMeterFloorDb = -60.0;
constexpr FontSpec kFont{L"ＭＳ Ｐゴシック", 15};
// The bounds in kRows are pixels inside this area: the buttons end at 408 and 158, which leaves
// the same margin of 12 to the right and below.
constexpr SIZE kClientSize{420, 170};

constexpr RECT At(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

struct RecordRow {
  const char* name;
  const wchar_t* windowClass;
  RECT bounds;
  const wchar_t* text;
  int id;
  DWORD style;
};

// The order of creation is also the tab order. The id 0 belongs to the one control that is not
// looked up later.
const RecordRow kRows[] = {
    {"Label1", L"STATIC", At(12, 10, 396, 20), L"マイクに向かって話してください（10 秒まで）。", 0,
     SS_LEFT | SS_NOPREFIX},
    {"Meter", kMeterClass, At(12, 34, 396, 20), L"", kMeterId, 0},
    {"Label2", L"STATIC", At(12, 62, 396, 58), L"", kRecordStatusId, SS_LEFT | SS_NOPREFIX},
    {"Button1", L"BUTTON", At(12, 128, 92, 30), L"録音(&R)", kRecordButtonId,
     WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button2", L"BUTTON", At(112, 128, 92, 30), L"聞く(&L)", kListenButtonId,
     WS_TABSTOP | BS_PUSHBUTTON},
    {"Button3", L"BUTTON", At(212, 128, 92, 30), L"使う(&U)", IDOK, WS_TABSTOP | BS_PUSHBUTTON},
    {"Button4", L"BUTTON", At(312, 128, 96, 30), L"キャンセル", IDCANCEL,
     WS_TABSTOP | BS_PUSHBUTTON},
};

constexpr wchar_t kIdleText[] = L"「録音」を押して話し、話し終えたら「止める」を押してください。";
constexpr wchar_t kNoVoiceText[] =
    L"声が聞こえませんでした。マイクに近づいて、もう一度「録音」を押してください。";

LazyDllFunction<decltype(&PlaySoundW)> playSound{L"winmm.dll", "PlaySoundW"};

// A 16-bit mono wave file in memory, as PlaySound takes one.
std::string WaveBytes(const std::vector<std::int16_t>& samples) {
  // Two bytes a sample after a header of 44. Three samples make 6 data bytes and a string of 50;
  // the RIFF size is then 42, since it does not count the first 8 bytes.
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string bytes(44 + dataBytes, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
  std::memcpy(&bytes[0], "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(&bytes[8], "WAVEfmt ", 8);
  // The format chunk: 16 bytes long, PCM, one channel, the rate, bytes a second, bytes a frame,
  // bits a sample. The format wants little-endian numbers, which a plain memcpy gives on Windows.
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, kCaptureRate);
  put32(28, kCaptureRate * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(&bytes[36], "data", 4);
  put32(40, dataBytes);
  std::memcpy(&bytes[44], samples.data(), dataBytes);
  return bytes;
}

// Drawn here: the common control's first use under Wine may take seconds.
LRESULT CALLBACK MeterProc(HWND meter, UINT message, WPARAM wParam, LPARAM lParam) {
  // The position is kept in the window's own user data, which starts at 0, so the meter needs no
  // object behind it. It answers to the progress bar's messages for setting and getting the
  // position.
  switch (message) {
    case PBM_SETPOS:
      // The timer sends a position many times a second; an unchanged one causes no repaint. The
      // background is not erased, because painting covers the whole client area and erasing first
      // would flicker.
      if (GetWindowLongPtrW(meter, GWLP_USERDATA) != static_cast<LONG_PTR>(wParam)) {
        SetWindowLongPtrW(meter, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
        InvalidateRect(meter, nullptr, FALSE);
      }
      return 0;
    case PBM_GETPOS:
      return GetWindowLongPtrW(meter, GWLP_USERDATA);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(meter, &paint);
      RECT all;
      GetClientRect(meter, &all);
      RECT lit = all;
      // Multiplied before dividing, so that whole numbers suffice: 400 pixels at position 250
      // light 100.
      lit.right =
          all.left + static_cast<LONG>((all.right - all.left) *
                                       GetWindowLongPtrW(meter, GWLP_USERDATA) / kMeterSteps);
      RECT dark = all;
      dark.left = lit.right;
      HBRUSH green = CreateSolidBrush(RGB(0, 176, 80));
      FillRect(dc, &lit, green);
      DeleteObject(green);
      // A system brush is not ours to delete, unlike the green one created for this paint.
      FillRect(dc, &dark, GetSysColorBrush(COLOR_WINDOW));
      EndPaint(meter, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(meter, message, wParam, lParam);
  }
}

// One showing of the recording dialog. Record starts the capture, the timer's Tick follows it, and
// Finish turns what was captured into take_, shows it and plays it. Whether take_ holds anything
// decides if listening and accepting are offered.
class RecordWindow {
 public:
  explicit RecordWindow(const wchar_t* rowLabel) : label_(rowLabel) {}
  ~RecordWindow() {
    // Playback reads straight from sound_, so it has to stop before the string is freed.
    if (!sound_.empty()) playSound(nullptr, nullptr, 0);
  }

  std::optional<std::vector<std::int16_t>> Run(HWND owner) {
    // Build creates a child of this class during WM_INITDIALOG, so the class must exist before the
    // dialog does.
    RegisterClassOnce(kMeterClass, MeterProc, nullptr);
    DialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, {280, 100},
                          L"MS Shell Dlg", 9);
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), owner,
                                                   Proc, reinterpret_cast<LPARAM>(this));
    // Cancelling and a dialog that could not be created both give an answer other than IDOK, and
    // so no take.
    if (answer != IDOK || !take_) return std::nullopt;
    return take_;
  }

 private:
  static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The object arrives with WM_INITDIALOG. Messages sent before that find a null pointer and are
    // left to the default handling.
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<RecordWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self) return FALSE;
    return Guarded([&]() -> LRESULT { return self->Handle(dialog, message, wParam); }, FALSE);
  }

  INT_PTR Handle(HWND dialog, UINT message, WPARAM wParam) {
    switch (message) {
      case WM_INITDIALOG:
        // Set before Build, because Item and Focus work through it.
        window_ = dialog;
        Build();
        return FALSE;  // the focus is set
      case WM_TIMER:
        if (wParam == kTimerId) Tick();
        return TRUE;
      case WM_COMMAND:
        // Enter arrives as the default button's id, Esc and the close box as IDCANCEL, so the
        // keyboard needs no handling of its own.
        Command(LOWORD(wParam));
        return TRUE;
      case WM_DESTROY:
        // Reached however the dialog ends, also when it is cancelled in the middle of a recording.
        KillTimer(dialog, kTimerId);
        capture_.Stop();
        return FALSE;
      default:
        return FALSE;
    }
  }

  HWND Item(int id) const { return GetDlgItem(window_, id); }

  void Build() {
    const std::wstring caption = std::wstring(kRecordCaptionStart) + label_;
    SetWindowTextW(window_, caption.c_str());
    for (const RecordRow& row : kRows) {
      HWND control =
          CreateChild(window_, {row.windowClass, row.text, WS_VISIBLE | row.style,
                                row.windowClass == kMeterClass ? DWORD{WS_EX_CLIENTEDGE} : 0,
                                row.bounds, row.id});
      SetFont(control, FontFor(kFont));
    }
    // Turns the wanted client area into an outer size, using the styles the window really has.
    RECT frame{0, 0, kClientSize.cx, kClientSize.cy};
    AdjustWindowRectEx(&frame, GetWindowLongW(window_, GWL_STYLE), FALSE,
                       GetWindowLongW(window_, GWL_EXSTYLE));
    // Centred over the owner, or on the primary screen without one. An owner from 5 to 578 and a
    // width of 430 give a left edge of 76.
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND owner = GetWindow(window_, GW_OWNER)) GetWindowRect(owner, &over);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, (over.left + over.right - width) / 2,
                 (over.top + over.bottom - height) / 2, width, height, SWP_NOZORDER);
    // Written before ShowTake, which without a take leaves the status line alone.
    SetWindowTextW(Item(kRecordStatusId), kIdleText);
    ShowTake();
    SetTimer(window_, kTimerId, kTimerMs, nullptr);
    Focus(kRecordButtonId);
  }

  // Moves the default button together with the focus, so that Enter presses the button that has
  // it. WM_NEXTDLGCTL is used because a bare SetFocus would not keep the dialog's default-button
  // state in step.
  void Focus(int id) {
    SendMessageW(window_, DM_SETDEFID, id, 0);
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
  }

  void Command(int id) {
    switch (id) {
      case kRecordButtonId:
        return capture_.Recording() ? Finish(false) : Record();
      case kListenButtonId:
        return Listen();
      case IDOK:
        // An IDOK without a take is ignored, so the dialog does not close as accepted with nothing
        // to hand back.
        if (take_) EndDialog(window_, IDOK);
        return;
      case IDCANCEL:
        EndDialog(window_, IDCANCEL);
        return;
      default:
        return;
    }
  }

  void Record() {
    // Playback stops first, or the microphone would pick up the old take.
    StopListening();
    // The limit is passed in samples, rate times seconds. If the start fails, the buttons have not
    // been touched yet and an earlier take can still be used.
    if (!capture_.Start(static_cast<std::size_t>(kCaptureRate) * kRecordLimitSeconds)) {
      MessageBoxW(window_, kNoRecordingDevice, ApplicationTitle().c_str(), MB_OK | MB_ICONWARNING);
      return;
    }
    SetWindowTextW(Item(kRecordButtonId), L"止める(&S)");
    // Both stay off until Finish calls ShowTake, though take_ still holds the earlier take
    // meanwhile.
    EnableWindow(Item(kListenButtonId), FALSE);
    EnableWindow(Item(IDOK), FALSE);
    Focus(kRecordButtonId);
    ShowProgress();
  }

  void Tick() {
    // The timer runs as long as the dialog, so most of its ticks may find nothing to do.
    if (!capture_.Recording()) return;
    switch (capture_.Poll()) {
      case CaptureState::Recording:
        return ShowProgress();
      case CaptureState::Stopped:
        return Finish(false);
      case CaptureState::DeviceGone:
        return Finish(true);
    }
  }

  void ShowProgress() {
    const double level = capture_.Level();
    // Maps the floor to 0 and 0 dB to 1: a level of -45 gives 0.25 and position 250. The share is
    // clamped before the cast, since a negative value has no place in an unsigned WPARAM.
    const double share = (level - kMeterFloorDb) / -kMeterFloorDb;
    SendMessageW(Item(kMeterId), PBM_SETPOS,
                 static_cast<WPARAM>(kMeterSteps * (share < 0   ? 0
                                                    : share > 1 ? 1
                                                                : share)),
                 0);
    wchar_t text[96];
    std::swprintf(text, 96, L"録音中… %.1f 秒（%d 秒まで）",
                  capture_.Samples().size() / static_cast<double>(kCaptureRate),
                  kRecordLimitSeconds);
    SetWindowTextW(Item(kRecordStatusId), text);
  }

  // A take without a voice leaves the last one as it was.
  void Finish(bool deviceGone) {
    // Comes first because the message box below handles messages too, and a tick arriving then
    // must not find a recording still running.
    capture_.Stop();
    SendMessageW(Item(kMeterId), PBM_SETPOS, 0, 0);
    std::optional<ReadyTake> ready = MakeTakeReady(capture_.Samples(), kCaptureRate);
    if (ready) take_ = std::move(ready->samples);
    ShowTake();
    // Must follow ShowTake, which would overwrite this text with the length of the earlier take.
    if (!ready) SetWindowTextW(Item(kRecordStatusId), kNoVoiceText);
    if (deviceGone) {
      std::wstring text = kRecordingDeviceGone;
      if (take_) text += std::wstring(L"\n\n") + kRecordingKept;
      MessageBoxW(window_, text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONWARNING);
    }
    // A new take is played at once, but only after any message box has been closed.
    if (ready) Listen();
  }

  void ShowTake() {
    SetWindowTextW(Item(kRecordButtonId), take_ ? L"録り直す(&R)" : L"録音(&R)");
    // Enabled before the focus moves, since a disabled button cannot take it.
    EnableWindow(Item(kListenButtonId), take_.has_value());
    EnableWindow(Item(IDOK), take_.has_value());
    if (!take_) return Focus(kRecordButtonId);
    wchar_t text[160];
    std::swprintf(text, 160,
                  L"%.1f 秒の声です。前後の音のないところを切り、音量をそろえました。"
                  L"「聞く」で確かめて、よければ「使う」を押してください。",
                  take_->size() / static_cast<double>(kCaptureRate));
    SetWindowTextW(Item(kRecordStatusId), text);
    Focus(IDOK);
  }

  void Listen() {
    if (!take_) return;
    // The old sound must end before its bytes are replaced.
    StopListening();
    sound_ = WaveBytes(*take_);
    // SND_MEMORY makes the first argument a pointer to the wave bytes, hence the cast. SND_ASYNC
    // returns at once, so sound_ must stay unchanged while it plays; SND_NODEFAULT keeps the
    // system's default sound from taking its place.
    playSound(reinterpret_cast<LPCWSTR>(sound_.data()), nullptr,
              SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
  }

  void StopListening() {
    if (!sound_.empty()) playSound(nullptr, nullptr, 0);
    sound_.clear();
  }

  // Only the pointer is kept: the caller's text has to last until Build has put it in the caption.
  const wchar_t* label_;
  HWND window_ = nullptr;
  VoiceCapture capture_;
  std::optional<std::vector<std::int16_t>> take_;
  std::string sound_;  // what PlaySound plays, kept while it plays
};

}  // namespace

// Returns when the dialog has closed, with mono samples at kCaptureRate, or with nothing if no
// take was accepted.
std::optional<std::vector<std::int16_t>> RecordTake(HWND owner, const wchar_t* rowLabel) {
  RecordWindow window(rowLabel);
  return window.Run(owner);
}

}  // namespace efx::ui
