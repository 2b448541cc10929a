#include <windows.h>

#include "system/lazy_dll.h"
#include "ui/controls/application.h"
#include "ui/namset1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before any dialog or sound loads its DLLs and those they pull in.
  efx::SearchDllsInSystemFolderOnly();
  HWND application = efx::ui::InitApplication(L"計算練習効果変更");
  efx::ui::TForm1 form(application);
  efx::ui::Form1 = &form;
  form.QuitWhenClosed();
  form.Show();
  return efx::ui::RunMessageLoop(form.Handle());
}
