/*
 * Draws a child window with a thin raised edge and hands on what its own children send it. Each
 * message is offered to RelayToForm first; painting and the default handling follow only for what
 * that does not take. RelayToForm keeps no state and works on whichever window it is given, so
 * another window procedure can call it in the same way.
 */
#include "ui/controls/panel.h"

#include "ui/controls/edit_colour.h"
#include "ui/controls/error_report.h"
#include "ui/controls/label.h"
#include "ui/controls/window.h"

namespace efx::ui {
namespace {

constexpr wchar_t kPanelClass[] = L"EfxPanel";

void PaintPanel(HWND panel) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(panel, &ps);
  RECT rect;
  GetClientRect(panel, &rect);
  DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
  EndPaint(panel, &ps);
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guarded(
      [&]() -> LRESULT {
        LRESULT result = 0;
        if (RelayToForm(panel, message, wParam, lParam, result)) return result;
        if (message == WM_PAINT) {
          PaintPanel(panel);
          return 0;
        }
        return DefWindowProcW(panel, message, wParam, lParam);
      },
      0);
}

}  // namespace

HWND CreatePanel(HWND parent, int id, RECT bounds) {
  RegisterClassOnce(kPanelClass, PanelProc, GetSysColorBrush(COLOR_BTNFACE));
  return CreateChild(
      parent, {kPanelClass, L"", WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, bounds, id});
}

// On true, result holds the value the window procedure must return; on false it is untouched and
// the caller handles the message itself.
bool RelayToForm(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_CTLCOLORSTATIC) {
    HBRUSH own = LabelBackground(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    result = own ? reinterpret_cast<LRESULT>(own) : DefWindowProcW(window, message, wParam, lParam);
    return true;
  }
  if (message == WM_CTLCOLOREDIT) {
    // The default handling comes first because it sets the DC's colours itself and would undo a
    // text colour set before it.
    result = DefWindowProcW(window, message, wParam, lParam);
    ApplyEditTextColour(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    return true;
  }
  // Without WS_CHILD, GetParent would give the owner or nothing, so such a window keeps its
  // commands for its own procedure.
  if (message == WM_COMMAND && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)) {
    result = SendMessageW(GetParent(window), message, wParam, lParam);
    return true;
  }
  return false;
}

}  // namespace efx::ui
