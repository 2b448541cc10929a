/*
 * Reads the command line into a command, then either runs the editor window until its message loop
 * ends or applies without that window; the result becomes the exit code.
 */
#include <windows.h>

#include <variant>

#include "startup/apply_run.h"
#include "startup/command_line.h"
#include "startup/startup.h"
#include "system/lazy_dll.h"
#include "ui/controls/application.h"
#include "ui/namset1.h"
#include "ui/namset1_layout.h"

namespace {

int RunWindow(const efx::OpenWindow& command) {
  std::optional<std::string> file;
  if (command.file) file = efx::CommandLineFileName(*command.file);
  HWND application = efx::ui::InitApplication(efx::ui::kApplicationTitle);
  efx::ui::TForm1 form(application, file);
  // Still null while the constructor runs FormCreate; the form's destructor clears it again.
  efx::ui::Form1 = &form;
  // FormDestroy posts the quit message only with this flag set, so it comes before the loop.
  form.QuitWhenClosed();
  form.Show();
  return efx::ui::RunMessageLoop(form.Handle());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before any dialog or sound loads its DLLs and those they pull in.
  efx::SearchDllsInSystemFolderOnly();
  const efx::Command command = efx::ReadCommand(efx::SplitCommandLine(GetCommandLineW()));
  if (const auto* window = std::get_if<efx::OpenWindow>(&command)) return RunWindow(*window);
  if (const auto* apply = std::get_if<efx::ApplyCommand>(&command)) {
    return efx::ApplyFromCommandLine(*apply);
  }
  // Reached when the command holds neither kind above.
  return efx::kExitNothingDone;
}
