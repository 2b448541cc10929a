/*
 * Shows a reusable window with a line of text, a cancel button and, when there is progress to
 * count, a bar and the bytes done. Show makes the window when needed and sets it up afresh for
 * each piece of work; Update copies the current numbers into it and Hide puts it away. Cancelling
 * sets flags and calls the given function, but stopping is left to the work that reads them. The
 * WorkProgress is only borrowed and must live until Hide or the next Show.
 */
#include "ui/controls/progress_window.h"

#include <commctrl.h>

#include <cstdio>

#include "system/app_error.h"
#include "ui/controls/application.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kClass[] = L"EfxProgress";
constexpr wchar_t kBarClass[] = L"EfxProgressBar";
// IDCANCEL is also the command that dialog keyboard handling sends for the Escape key, so both
// arrive alike.
constexpr int kCancelId = IDCANCEL;
// One step is a tenth of a percent; Update and BarProc must both count in this scale.
constexpr int kBarSteps = 1000;
constexpr int kWidth = 360, kHeight = 150;

HFONT DialogFont() {
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HWND Child(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style, RECT at,
           int id = 0) {
  HWND child = CreateChild(parent, {windowClass, text, WS_VISIBLE | style, 0, at, id});
  SetFont(child, DialogFont());
  return child;
}

// "12.3 MB / 100.0 MB"
std::wstring BytesText(std::uint64_t done, std::uint64_t total) {
  wchar_t text[64];
  // Megabytes are decimal here: 12,345,678 bytes read as 12.3 MB.
  std::swprintf(text, 64, L"%.1f MB / %.1f MB", done / 1e6, total / 1e6);
  return text;
}

void CentreOver(HWND window, HWND owner) {
  // Without an owner the primary screen takes its place. An owner from 100 to 900 and a window 360
  // wide give (100 + 900 - 360) / 2 = 320 as the left edge.
  RECT o{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner) GetWindowRect(owner, &o);
  RECT r;
  GetWindowRect(window, &r);
  SetWindowPos(window, nullptr, (o.left + o.right - (r.right - r.left)) / 2,
               (o.top + o.bottom - (r.bottom - r.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A bar drawn here, answering the common control's position messages: the
// common control's first use under Wine loads its theme and may take seconds.
LRESULT CALLBACK BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PBM_SETPOS:
      // The position lives in the window's user data, which starts at 0. An unchanged one causes
      // no repaint.
      if (GetWindowLongPtrW(bar, GWLP_USERDATA) != static_cast<LONG_PTR>(wParam)) {
        SetWindowLongPtrW(bar, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
        InvalidateRect(bar, nullptr, FALSE);
      }
      return 0;
    case PBM_GETPOS:
      return GetWindowLongPtrW(bar, GWLP_USERDATA);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(bar, &paint);
      RECT all;
      GetClientRect(bar, &all);
      RECT done = all;
      // Multiplied before dividing, as whole numbers would otherwise lose the fraction: 300 pixels
      // at step 250 give 300 * 250 / 1000 = 75 filled.
      done.right = all.left + static_cast<LONG>((all.right - all.left) *
                                                GetWindowLongPtrW(bar, GWLP_USERDATA) / kBarSteps);
      // The two parts meet at done.right and cover the whole bar, which is why it is invalidated
      // without erasing.
      RECT left = all;
      left.left = done.right;
      FillRect(dc, &done, GetSysColorBrush(COLOR_HIGHLIGHT));
      FillRect(dc, &left, GetSysColorBrush(COLOR_WINDOW));
      EndPaint(bar, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(bar, message, wParam, lParam);
  }
}

}  // namespace

ProgressWindow::ProgressWindow() {
  RegisterClassOnce(kClass, Proc, GetSysColorBrush(COLOR_BTNFACE));
  RegisterClassOnce(kBarClass, BarProc, nullptr);
  // A frame without a caption: the window manager under Wine takes no part,
  // whose withdrawal of a captioned window keeps its hiding waiting 2 s.
  window_ = CreateWindowExW(0, kClass, kProgressCaption, WS_POPUP | WS_DLGFRAME | WS_CLIPCHILDREN,
                            0, 0, kWidth, kHeight, ApplicationWindow(), nullptr,
                            GetModuleHandleW(nullptr), this);
  // Out of window resources: the wait it would show is ended and reported.
  if (!window_) throw AppError(kProgressNotShown);
  doing_ = Child(window_, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, {12, 10, 340, 28});
  bar_ = CreateChild(window_, {kBarClass, L"", WS_VISIBLE, WS_EX_CLIENTEDGE, {12, 34, 340, 54}, 0});
  bytes_ = Child(window_, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, {12, 60, 340, 78});
  cancel_ = Child(window_, L"BUTTON", L"ｷｬﾝｾﾙ", WS_TABSTOP | BS_PUSHBUTTON, {250, 84, 340, 108},
                  kCancelId);
}

ProgressWindow& ProgressWindow::Show(HWND over, const wchar_t* doing, WorkProgress* progress,
                                     std::function<void()> onCancel) {
  static ProgressWindow* shown = nullptr;
  // The window is kept between uses. It is made again when its handle is no longer valid, as an
  // owned window is destroyed along with its owner.
  if (!shown || !IsWindow(shown->window_)) shown = new ProgressWindow();
  shown->progress_ = progress;
  shown->onCancel_ = std::move(onCancel);
  shown->cancelled_ = false;
  SetWindowTextW(shown->doing_, doing);
  // With no progress to count, only the text and the cancel button are left. SW_SHOWNA shows a
  // control without activating it.
  ShowWindow(shown->bar_, progress ? SW_SHOWNA : SW_HIDE);
  ShowWindow(shown->bytes_, progress ? SW_SHOWNA : SW_HIDE);
  EnableWindow(shown->cancel_, TRUE);
  CentreOver(shown->window_, over);
  // Done before the window appears, so the numbers of the previous work are not seen.
  shown->Update();
  // Not activated: the activation of a window under Wine can wait seconds.
  SetWindowPos(shown->window_, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return *shown;
}

// Clearing both lets go of the borrowed progress and of whatever the function holds; a later
// Update then does nothing. cancelled_ keeps its value until the next Show.
void ProgressWindow::Hide() {
  ShowWindow(window_, SW_HIDE);
  progress_ = nullptr;
  onCancel_ = nullptr;
}

void ProgressWindow::Update() {
  if (!progress_) return;
  // Read once each, so the bar and the text show the same numbers.
  const std::uint64_t total = progress_->total, done = progress_->done;
  // A total of 0, not known or nothing to do, leaves the bar empty instead of dividing by zero.
  // done is held to total: 30 of 120 gives step 250, and 130 of 120 gives 1000.
  const int step =
      total == 0 ? 0 : static_cast<int>(kBarSteps * (done < total ? done : total) / total);
  SendMessageW(bar_, PBM_SETPOS, step, 0);
  const std::wstring text = BytesText(done, total);
  // The text is set only when it differs, which spares a redraw for changes too small to show.
  if (TextW(bytes_) != text) SetWindowTextW(bytes_, text.c_str());
}

// Takes the same path as a click on the button, so Proc's check against cancelling twice holds
// here too.
void ProgressWindow::PressCancel() {
  SendMessageW(window_, WM_COMMAND, MAKEWPARAM(kCancelId, BN_CLICKED), 0);
}

void ProgressWindow::Cancel() {
  // Set before the function is called, so a further cancel arriving while it runs is ignored by
  // Proc.
  cancelled_ = true;
  if (progress_) progress_->cancelled = true;
  EnableWindow(cancel_, FALSE);
  if (onCancel_) onCancel_();
}

// Closing it is its cancel too.
LRESULT CALLBACK ProgressWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) BindObject(window, lParam);
  auto* self = ObjectOf<ProgressWindow>(window);
  const bool cancel = message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == kCancelId);
  // self is tested because some messages arrive before WM_NCCREATE has stored the object.
  // Returning 0 for WM_CLOSE keeps the default handling from destroying the window, which stays up
  // until Hide.
  if (self && cancel) {
    if (!self->cancelled_) self->Cancel();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace efx::ui
