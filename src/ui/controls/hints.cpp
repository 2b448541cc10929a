/*
 * Shows one shared popup with the text of the hinted control under the cursor. A mouse hook
 * reports the window under each mouse move to MoveTo, which starts a pause; when that ends,
 * OnTimer calls Show if the cursor is still there, and a second timer hides the hint again. A
 * third timer keeps checking the cursor while a hinted control is current. All of it works on the
 * single HintState, and EnableHints must come first, as it creates the window that owns the
 * timers.
 */
#include "ui/controls/hints.h"

#include <map>

#include "ui/controls/error_report.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kHintClass[] = L"EfxHint";
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;
// No mouse message tells that the cursor left every window of the program.
constexpr UINT_PTR kTrackTimer = 3;
constexpr UINT kTrackMs = 100;
constexpr int kPadding = 3;

struct HintState {
  HintSettings settings{};
  std::map<HWND, std::wstring> texts;
  HWND window = nullptr;
  HWND current = nullptr;  // the hinted control under the cursor
  bool showing = false;
  HHOOK hook = nullptr;
  HBRUSH brush = nullptr;
};

HintState& State() {
  static HintState state;
  return state;
}

// Walks up from the window to the nearest one with a hint, so a part inside a hinted control
// counts as that control.
HWND HintedControlAt(HWND window) {
  const auto& texts = State().texts;
  for (; window; window = GetParent(window)) {
    if (texts.count(window)) return window;
  }
  return nullptr;
}

HWND HintedControlUnderCursor() {
  POINT at;
  GetCursorPos(&at);
  return HintedControlAt(WindowFromPoint(at));
}

// Leaves current alone: a hint that was showing stays away until the cursor has left its control,
// since MoveTo ignores an unchanged one.
void Hide() {
  HintState& s = State();
  KillTimer(s.window, kHideTimer);
  ShowWindow(s.window, SW_HIDE);
  s.showing = false;
}

SIZE MeasureHint(const std::wstring& text) {
  HDC dc = GetDC(State().window);
  HGDIOBJ old = SelectObject(dc, State().settings.font);
  RECT rect{};
  // Only measures, growing the empty rectangle to the text; a text of 80 by 12 gives a window of
  // 88 by 18.
  DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(State().window, dc);
  return {rect.right + 2 * kPadding + 2, rect.bottom + 2 * kPadding};
}

void Show() {
  HintState& s = State();
  const std::wstring& text = s.texts[s.current];
  SetWindowTextW(s.window, text.c_str());
  SIZE size = MeasureHint(text);
  POINT at;
  GetCursorPos(&at);
  // Placed below the cursor's hot spot by two thirds of the cursor height, 21 pixels for a height
  // of 32, and shown without taking the activation.
  SetWindowPos(s.window, HWND_TOPMOST, at.x, at.y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3, size.cx,
               size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(s.window, nullptr, TRUE);
  s.showing = true;
  SetTimer(s.window, kHideTimer, s.settings.hidePauseMs, nullptr);
}

void MoveTo(HWND control) {
  HintState& s = State();
  if (control == s.current) return;
  // Read before Hide, which clears it; a hint that was visible earns the next control the short
  // pause.
  bool wasShowing = s.showing;
  Hide();
  KillTimer(s.window, kShowTimer);
  s.current = control;
  if (!control) {
    // With no hinted control there is nothing to track; the hook starts it all again.
    KillTimer(s.window, kTrackTimer);
    return;
  }
  SetTimer(s.window, kShowTimer, wasShowing ? s.settings.shortPauseMs : s.settings.pauseMs,
           nullptr);
  SetTimer(s.window, kTrackTimer, kTrackMs, nullptr);
}

void OnTimer(UINT_PTR timer) {
  HintState& s = State();
  if (timer == kShowTimer) {
    // Windows timers repeat, so this one is stopped to fire once per control.
    KillTimer(s.window, kShowTimer);
    if (s.current && HintedControlUnderCursor() == s.current) Show();
  } else if (timer == kHideTimer) {
    Hide();
  } else if (timer == kTrackTimer) {
    // Finds null once the cursor is outside the program, which hides the hint and ends the
    // tracking.
    MoveTo(HintedControlUnderCursor());
  }
}

void PaintHint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT rect;
  GetClientRect(window, &rect);
  FillRect(dc, &rect, State().brush);
  HGDIOBJ old = SelectObject(dc, State().settings.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  InflateRect(&rect, -kPadding, -kPadding);
  DrawTextW(dc, TextW(window).c_str(), -1, &rect, DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(window, &ps);
}

LRESULT CALLBACK HintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guarded(
      [&]() -> LRESULT {
        switch (message) {
          case WM_TIMER:
            OnTimer(wParam);
            return 0;
          case WM_PAINT:
            PaintHint(window);
            return 0;
          case WM_NCHITTEST:
            // Lets the mouse through to the program's window beneath, so the hint does not itself
            // become the window under the cursor.
            return HTTRANSPARENT;
        }
        return DefWindowProcW(window, message, wParam, lParam);
      },
      0);
}

LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM lParam) {
  if (code == HC_ACTION) {
    Guarded(
        [&]() -> LRESULT {
          auto* mouse = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
          if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) {
            MoveTo(HintedControlAt(mouse->hwnd));
          } else if (message != WM_MOUSEWHEEL) {
            Hide();
          }
          return 0;
        },
        0);
  }
  return CallNextHookEx(nullptr, code, message, lParam);
}

}  // namespace

void EnableHints(const HintSettings& settings) {
  HintState& s = State();
  s.settings = settings;
  // A repeated call replaces the settings and the brush but keeps the window and the hook.
  if (s.brush) DeleteObject(s.brush);
  s.brush = CreateSolidBrush(settings.color);
  if (!s.window) {
    RegisterClassOnce(kHintClass, HintProc, nullptr);
    s.window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kHintClass, L"",
                               WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  }
  // Watches the calling thread only, so this must run on the thread that owns the hinted controls.
  if (!s.hook) s.hook = SetWindowsHookExW(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
}

void SetHint(HWND control, std::wstring text) {
  State().texts[control] = std::move(text);
}

void RemoveHint(HWND control) {
  // Hides the hint and stops the pause before the text goes, so no timer shows a control that has
  // none.
  if (State().current == control) MoveTo(nullptr);
  // Call this for a control that goes away: Windows can reuse its handle, and a new window would
  // then find the old text.
  State().texts.erase(control);
}

HWND HintWindow() {
  return State().window;
}

}  // namespace efx::ui
