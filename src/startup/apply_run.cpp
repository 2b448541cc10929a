#include "startup/apply_run.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <thread>

#include "archive/thread_start.h"
#include "model/apply_set.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "pack/set_loading.h"
#include "startup/last_file_record.h"
#include "startup/startup.h"
#include "system/replace_file.h"

namespace efx {
namespace {

// The code a sudden end gives: an unexpected fault must not show a box nor
// give a code that a batch file reads as something else.
std::atomic<int> suddenEndCode{kExitNothingDone};

[[noreturn]] void EndSuddenly() {
  DiscardPreparedFiles();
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

// Between the run and the thread that waits for it: once the run's files go
// into place, the run is waited for; before, it may be given up.
struct RunGate {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false, puttingInPlace = false;
  int code = kExitNothingDone;
};

int Apply(const ApplyCommand& command, std::chrono::steady_clock::time_point deadline,
          RunGate& gate) {
  std::optional<TemporaryFolder> packFiles;
  if (!LoadSetFileOf(command, packFiles)) return kExitNothingDone;
  CurrentSet = command.set;
  if (!NamesAFile(SetAt(CurrentSet))) return kExitNothingDone;
  const std::optional<ApplyOutcome> applied = ApplyCurrentSetBy(deadline, [&] {
    std::lock_guard lock(gate.mutex);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    suddenEndCode = kExitPartlyApplied;
    return gate.puttingInPlace = true;
  });
  suddenEndCode = !applied           ? kExitNothingDone
                  : applied->empty() ? kExitAllApplied
                                     : kExitPartlyApplied;
  return suddenEndCode;
}

int ApplyGuarded(const ApplyCommand& command, std::chrono::steady_clock::time_point deadline,
                 RunGate& gate) noexcept {
  try {
    return Apply(command, deadline, gate);
  } catch (...) {
    return suddenEndCode;
  }
}

}  // namespace

int ApplyFromCommandLine(const ApplyCommand& command) {
  ShowNoBoxes();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(command.limitSeconds);
  // Left to the process's end, as the run may be.
  auto& gate = *new RunGate();
  std::thread run;
  try {
    run = StartThread([&command, deadline, &gate] {
      const int code = ApplyGuarded(command, deadline, gate);
      std::lock_guard lock(gate.mutex);
      gate.code = code;
      gate.done = true;
      gate.ended.notify_all();
    });
  } catch (...) {
    return ApplyGuarded(command, deadline, gate);  // no thread: no limit either
  }
  std::unique_lock lock(gate.mutex);
  if (!gate.ended.wait_until(lock, deadline, [&] { return gate.done; }) && !gate.puttingInPlace) {
    // A read of a share that does not answer holds the run: nothing is in
    // place and nothing will be; the files made so far go.
    DiscardPreparedFiles();
    TerminateProcess(GetCurrentProcess(), kExitNothingDone);
  }
  gate.ended.wait(lock, [&] { return gate.done; });
  lock.unlock();
  run.join();
  return gate.code;
}

}  // namespace efx
