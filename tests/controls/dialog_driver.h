#pragma once
// Plays the person in front of a file dialog: a second thread waits for the
// dialog that the test's thread opens, acts on it, and makes sure it closes.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace efx::test {

class DialogDriver {
 public:
  // action runs on the driver's thread with the dialog's window; it should
  // end the dialog. Start it before the call that runs the dialog.
  explicit DialogDriver(std::function<void(HWND dialog)> action);
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // Waits for the driver; false when no dialog came or it had to be cancelled.
  bool Finish();

 private:
  void Run(DWORD dialogThread, const std::function<void(HWND)>& action);

  std::thread thread_;
  bool succeeded_ = false;
};

bool WaitUntil(const std::function<bool()>& condition, DWORD patienceMs = 30000);
// A control of the dialog or of its children, by id.
HWND FindControl(HWND dialog, int id);
std::wstring ControlText(HWND control);
// The file name field of the file dialog.
HWND FileNameField(HWND dialog);
void ChooseFile(HWND dialog, const std::wstring& name);
void Cancel(HWND dialog);
void SelectFilter(HWND dialog, int index);
int SelectedFilter(HWND dialog);
std::wstring DialogFolder(HWND dialog);
// Selects the file list's item with that name, as a click on it would.
bool SelectListItem(HWND dialog, const std::wstring& name);

}  // namespace efx::test
