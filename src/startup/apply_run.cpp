#include "startup/apply_run.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <exception>

#include "model/apply_set.h"
#include "model/effect_set.h"
#include "model/set_file.h"
#include "model/set_loading.h"
#include "startup/last_file_record.h"
#include "startup/startup.h"

namespace efx {
namespace {

// The code a sudden end gives: an unexpected fault must not show a box nor
// give a code that a batch file reads as something else.
std::atomic<int> suddenEndCode{kExitNothingDone};

[[noreturn]] void EndSuddenly() {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(suddenEndCode.load()));
  for (;;) Sleep(INFINITE);
}

LONG WINAPI EndOnFault(EXCEPTION_POINTERS*) {
  EndSuddenly();
}

void EndOnAbort(int) {
  EndSuddenly();
}

// No box of any kind: no critical-error or missing-disk question, no crash
// report, no runtime's abort message.
void ShowNoBoxes() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(EndOnFault);
  std::set_terminate(EndSuddenly);
  std::signal(SIGABRT, EndOnAbort);
}

// A pack gives only set N's files, into a folder that goes when the run ends.
bool LoadSetFileOf(const ApplyCommand& command, std::optional<TemporaryFolder>& packFiles) {
  StartWithDefaults();
  SetFileName = command.file ? CommandLineFileName(*command.file) : ReadLastFileRecord();
  return LoadSetOrPackForSet(command.set, kSetFileOpenLimit, packFiles) == LoadOutcome::Loaded;
}

// An empty set file reads as a table of empty sets.
bool NamesAFile(const EffectSet& set) {
  for (Field row : {Field::CorrectImage, Field::CorrectSound, Field::WrongImage, Field::WrongSound,
                    Field::NormalImage}) {
    if (set[row].Size() > 0) return true;
  }
  return false;
}

int Apply(const ApplyCommand& command) {
  std::optional<TemporaryFolder> packFiles;
  if (!LoadSetFileOf(command, packFiles)) return kExitNothingDone;
  CurrentSet = command.set;
  if (!NamesAFile(SetAt(CurrentSet))) return kExitNothingDone;
  suddenEndCode = kExitPartlyApplied;
  suddenEndCode = ApplyCurrentSet() ? kExitAllApplied : kExitPartlyApplied;
  return suddenEndCode;
}

}  // namespace

int ApplyFromCommandLine(const ApplyCommand& command) {
  ShowNoBoxes();
  try {
    return Apply(command);
  } catch (...) {
    return suddenEndCode;
  }
}

}  // namespace efx
