/*
 * Runs a top-level window that scrolls its child controls and passes commands, help, dropped files
 * and closing to callbacks. Create binds the object to the window during WM_NCCREATE, and from
 * then on Proc hands messages to OnMessage. ControlsPlaced measures the area the controls cover;
 * UpdateScrollBars turns that area and the client size into scroll ranges, and Scroll moves the
 * controls. offset_ holds how far they are moved at present, so it must change together with them.
 */
#include "ui/controls/form_window.h"

#include <algorithm>
#include <vector>

#include "ui/controls/error_report.h"
#include "ui/controls/panel.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kFormClass[] = L"EfxForm";
constexpr int kLineStep = 8;

SIZE ClientSize(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  return {rect.right, rect.bottom};
}

// Returns the position asked for without checking its range; Scroll clamps it. From 100 with a
// page of 300, a page down gives 400. Requests not listed, such as SB_ENDSCROLL, keep the current
// position.
int NewScrollPosition(const SCROLLINFO& si, int request) {
  switch (request) {
    case SB_LINEUP:
      return si.nPos - kLineStep;
    case SB_LINEDOWN:
      return si.nPos + kLineStep;
    case SB_PAGEUP:
      return si.nPos - static_cast<int>(si.nPage);
    case SB_PAGEDOWN:
      return si.nPos + static_cast<int>(si.nPage);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // nTrackPos has the full 32 bits, while the scroll message itself carries only 16 bits of
      // the thumb position.
      return si.nTrackPos;
    case SB_TOP:
      return si.nMin;
    case SB_BOTTOM:
      return si.nMax;
  }
  return si.nPos;
}

void SetIcons(HWND window, int icon) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto load = [&](int metricX, int metricY) {
    // LR_SHARED leaves the icons to the system, so nothing here destroys them.
    return LoadImageW(instance, MAKEINTRESOURCEW(icon), IMAGE_ICON, GetSystemMetrics(metricX),
                      GetSystemMetrics(metricY), LR_SHARED);
  };
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(load(SM_CXICON, SM_CYICON)));
  SendMessageW(window, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(load(SM_CXSMICON, SM_CYSMICON)));
}

}  // namespace

FormWindow::~FormWindow() {
  // Sends WM_DESTROY and WM_NCDESTROY to this object while its members still exist, so onDestroy
  // can run from here. A window already destroyed has set window_ to null and is skipped.
  if (window_) DestroyWindow(window_);
  if (shortcuts_) DestroyAcceleratorTable(shortcuts_);
}

void FormWindow::Create(const FormSpec& settings) {
  RegisterClassOnce(kFormClass, Proc, GetSysColorBrush(COLOR_BTNFACE));
  const RECT& r = settings.outer;
  DWORD acceptFiles = onDropFiles ? WS_EX_ACCEPTFILES : 0;
  // The returned handle is not needed: Proc has stored it in window_ by the time this call
  // returns.
  CreateWindowExW(WS_EX_CONTROLPARENT | acceptFiles, kFormClass, settings.caption,
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, r.left, r.top, r.right - r.left,
                  r.bottom - r.top, settings.owner, nullptr, GetModuleHandleW(nullptr), this);
  SetFont(window_, settings.font);
  SetIcons(window_, settings.icon);
}

void FormWindow::ControlsPlaced() {
  extent_ = {};
  for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Tests the control's own style bit, since IsWindowVisible would be false for every control
    // while the form itself is hidden.
    if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT rect = RectInParent(child);
    // Adding the offset gives the unscrolled place: a right edge now at 300 with the form scrolled
    // by 40 counts as 340.
    extent_.cx = std::max(extent_.cx, rect.right + offset_.x);
    extent_.cy = std::max(extent_.cy, rect.bottom + offset_.y);
  }
  UpdateScrollBars();
}

// The first focus does not come through the dialog manager, which marks a
// push button reached by Tab as the one Enter presses: mark it as it would.
// The window itself still has no default button.
void FormWindow::Show(HWND firstFocus) {
  // Set before ShowWindow, so that the activation it causes already finds the control to focus.
  lastFocus_ = firstFocus;
  ShowWindow(window_, SW_SHOW);
  SetFocus(firstFocus);
  if (SendMessageW(firstFocus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON) {
    SendMessageW(firstFocus, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

void FormWindow::SetShortcuts(std::span<const ACCEL> keys) {
  if (shortcuts_) DestroyAcceleratorTable(shortcuts_);
  // CreateAcceleratorTableW takes a pointer to non-const entries, hence the copy.
  std::vector<ACCEL> table(keys.begin(), keys.end());
  shortcuts_ = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

// Keys meant for the picture popup or another window of the thread stay theirs.
bool HandleFormKeys(HWND form, MSG& msg) {
  // Shortcuts are tried before the dialog keys; otherwise IsDialogMessageW could use up a key that
  // is also a shortcut.
  auto* frame = ObjectOf<FormWindow>(form);
  bool inForm = msg.hwnd == form || IsChild(form, msg.hwnd);
  if (frame && frame->shortcuts_ && inForm &&
      TranslateAcceleratorW(form, frame->shortcuts_, &msg)) {
    return true;
  }
  return IsDialogMessageW(form, &msg);
}

void FormWindow::UpdateScrollBars() {
  // WM_SIZE already arrives during creation, before ControlsPlaced has measured anything.
  if (extent_.cx == 0) return;
  // Showing one bar narrows the client area for the other: settle both.
  for (int pass = 0; pass < 3; ++pass) {
    SIZE client = ClientSize(window_);
    for (int bar : {SB_HORZ, SB_VERT}) {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_RANGE | SIF_PAGE;
      // The range includes both ends: an extent of 400 gives 0 to 399, and a page of 400 then fits
      // exactly and hides the bar.
      si.nMax = (bar == SB_HORZ ? extent_.cx : extent_.cy) - 1;
      si.nPage = bar == SB_HORZ ? client.cx : client.cy;
      SetScrollInfo(window_, bar, &si, TRUE);
      Scroll(bar, SB_ENDSCROLL);  // brings the controls back when the range shrank
    }
    SIZE settled = ClientSize(window_);
    if (settled.cx == client.cx && settled.cy == client.cy) return;
  }
}

void FormWindow::Scroll(int bar, int request) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(window_, bar, &si);
  // The last position shows the far edge: an extent of 600 and a page of 400 give 599 - 400 + 1 =
  // 200. When everything fits, the limit is 0.
  int limit = std::max(0, si.nMax - static_cast<int>(si.nPage) + 1);
  if (si.nPage == 0) limit = 0;
  int position = std::clamp(NewScrollPosition(si, request), 0, limit);
  LONG& offset = bar == SB_HORZ ? offset_.x : offset_.y;
  // Measured from offset_, not nPos, because SetScrollInfo may already have pulled nPos into a
  // smaller range while the controls have not moved. Going from 0 to 8 gives -8, which moves them
  // up or left.
  int delta = offset - position;
  if (delta == 0) return;
  offset = position;
  SetScrollPos(window_, bar, position, TRUE);
  ScrollWindowEx(window_, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr, nullptr,
                 nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

LRESULT CALLBACK FormWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    BindObject(window, lParam);
    ObjectOf<FormWindow>(window)->window_ = window;
  }
  auto* form = ObjectOf<FormWindow>(window);
  // Some messages come before WM_NCCREATE, and no object is bound yet.
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  return Guarded([&] { return form->OnMessage(message, wParam, lParam); }, 0);
}

LRESULT FormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (RelayToForm(window_, message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_COMMAND:
      if (onCommand) onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_HELP:
      // Controls pass F1's help request up to their parent.
      if (onHelp) onHelp();
      return TRUE;
    case WM_DROPFILES:
      if (onDropFiles) onDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE:
      UpdateScrollBars();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembered only when the focus is on a control of this form, so a focus elsewhere does
        // not replace the last one.
        if (focus && IsChild(window_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsWindow(lastFocus_)) {
        SetFocus(lastFocus_);
      }
      // Does not go on to DefWindowProcW, which would put the focus on the form itself.
      return 0;
    case WM_SYSCOMMAND:
      // Owned windows have no task-bar button: minimise the one that has.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && GetWindow(window_, GW_OWNER)) {
        ShowWindow(GetWindow(window_, GW_OWNER), SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Without a callback, or when it returns true, DefWindowProcW destroys the window.
      if (onClose && !onClose()) return 0;
      break;
    case WM_DESTROY:
      if (onDestroy) onDestroy();
      return 0;
    case WM_NCDESTROY:
      // The link is cut while window_ is still known; later messages then go to DefWindowProcW,
      // and the destructor does not destroy the window again.
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace efx::ui
