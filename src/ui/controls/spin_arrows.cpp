/*
 * Draws a pair of arrows in a child window of an edit box and turns mouse presses on them into
 * steps of that box. A press captures the mouse and starts a timer; moves only note whether the
 * pointer is still over the pressed arrow, and both the timer and the release step the edit
 * through the given function. All of this shares one ArrowState, which the window owns from its
 * creation to WM_NCDESTROY.
 */
#include "ui/controls/spin_arrows.h"

#include <initializer_list>

#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kClassName[] = L"EfxSpinArrows";

struct ArrowState {
  SpinStepFn step;
  int pressed = 0;  // +1 up, -1 down, 0 none
  // Whether the pointer is on the pressed arrow now; it means something only while pressed is not
  // 0.
  bool over = false;
};

RECT PartRect(HWND arrows, int part) {
  RECT client;
  GetClientRect(arrows, &client);
  // An odd height gives the spare row to the lower arrow: at 15 high, up has rows 0 to 6 and down
  // 7 to 14.
  int middle = client.bottom / 2;
  if (part > 0)
    client.bottom = middle;
  else
    client.top = middle;
  return client;
}

// The part under the point, or 0 outside the window.
int PartAt(HWND arrows, LPARAM lParam) {
  // With the mouse captured the pointer may be left of or above the window, so the coordinates
  // must stay signed.
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  for (int part : {+1, -1}) {
    RECT rect = PartRect(arrows, part);
    if (PtInRect(&rect, point)) return part;
  }
  return 0;
}

void Paint(HWND arrows, const ArrowState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(arrows, &paint);
  for (int part : {+1, -1}) {
    RECT rect = PartRect(arrows, part);
    UINT look = part > 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN;
    if (state.pressed == part && state.over) look |= DFCS_PUSHED;
    DrawFrameControl(dc, &rect, DFC_SCROLL, look);
  }
  EndPaint(arrows, &paint);
}

void StepEdit(HWND arrows, const ArrowState& state, int delta) {
  HWND edit = GetParent(arrows);
  state.step(edit, delta);
  SendMessageW(edit, EM_SETSEL, 0, -1);
}

void Press(HWND arrows, ArrowState& state, LPARAM lParam) {
  state.pressed = PartAt(arrows, lParam);
  if (state.pressed == 0) return;
  state.over = true;
  SetCapture(arrows);
  HWND edit = GetParent(arrows);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetTimer(arrows, kSpinRepeatTimer, kSpinFirstRepeatMs, nullptr);
  InvalidateRect(arrows, nullptr, FALSE);
}

void Track(HWND arrows, ArrowState& state, LPARAM lParam) {
  bool over = PartAt(arrows, lParam) == state.pressed;
  if (over == state.over) return;
  state.over = over;
  InvalidateRect(arrows, nullptr, FALSE);
}

// Ends a press; the step of a release over the pressed arrow is the caller's.
int EndPress(HWND arrows, ArrowState& state) {
  int released = state.over ? state.pressed : 0;
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
  // its handler would end the press a second time if pressed were still set.
  state.pressed = 0;
  state.over = false;
  KillTimer(arrows, kSpinRepeatTimer);
  if (GetCapture() == arrows) ReleaseCapture();
  InvalidateRect(arrows, nullptr, FALSE);
  return released;
}

void Repeat(HWND arrows, const ArrowState& state) {
  // Setting the same timer id again replaces the long first delay with the short one. The timer
  // runs on while the pointer is off the arrow, so repeats resume when it comes back.
  SetTimer(arrows, kSpinRepeatTimer, kSpinRepeatMs, nullptr);
  if (state.pressed != 0 && state.over) StepEdit(arrows, state, state.pressed);
}

LRESULT HandleMouse(HWND arrows, ArrowState& state, UINT message, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      Press(arrows, state, lParam);
      break;
    case WM_MOUSEMOVE:
      if (state.pressed != 0) Track(arrows, state, lParam);
      break;
    case WM_LBUTTONUP:
      if (state.pressed == 0) break;
      Track(arrows, state, lParam);
      // The release steps once more after any repeats: held for 650 ms, an arrow steps at about
      // 400, 500 and 600 ms and again on release, four steps in all.
      if (int released = EndPress(arrows, state)) StepEdit(arrows, state, released);
      break;
  }
  return 0;
}

LRESULT CALLBACK ArrowsProc(HWND arrows, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = ObjectOf<ArrowState>(arrows);
  switch (message) {
    case WM_NCCREATE:
      BindObject(arrows, lParam);
      break;
    case WM_NCDESTROY:
      delete state;
      SetWindowLongPtrW(arrows, GWLP_USERDATA, 0);
      break;
    case WM_PAINT:
      Paint(arrows, *state);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      return HandleMouse(arrows, *state, message, lParam);
    case WM_CAPTURECHANGED:
      // Another window took the capture, so no button-up may come; the press ends without a step.
      if (state->pressed != 0 && reinterpret_cast<HWND>(lParam) != arrows) EndPress(arrows, *state);
      return 0;
    case WM_TIMER:
      if (wParam == kSpinRepeatTimer) Repeat(arrows, *state);
      return 0;
  }
  return DefWindowProcW(arrows, message, wParam, lParam);
}

}  // namespace

HWND CreateSpinArrows(HWND edit, SpinStepFn step) {
  RegisterClassOnce(kClassName, ArrowsProc, nullptr);
  RECT client;
  GetClientRect(edit, &client);
  return CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, client.right - kSpinArrowsWidth,
                         0, kSpinArrowsWidth, client.bottom, edit, nullptr,
                         GetModuleHandleW(nullptr), new ArrowState{step});
}

}  // namespace efx::ui
