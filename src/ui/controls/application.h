#pragma once
// The application: its title names the task-bar button (a window of its own
// that owns the main window) and captions the error reports.
#include <windows.h>

#include <string>

namespace efx::ui {

// Sets the title and creates the application window (once).
HWND InitApplication(const std::wstring& title);
HWND ApplicationWindow();

// Runs until the main window posts WM_QUIT, with the keyboard of form.
int RunMessageLoop(HWND form);

}  // namespace efx::ui
