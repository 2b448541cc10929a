// Records a set file in teacher.ini as a confirmed quit does, each time the
// test sets the round's named event, so that tests meet programs quitting
// together, round after round, without the cost of a process and a window
// each. Prints "ready" once it waits, then "0" (recorded) or "1" (refused)
// after each round.
// Usage: record_at_once START_DIR SET_FILE EVENT ROUNDS  (round N waits for EVENT.N)
// Exit code 2: wrong use, or not let go within 30 s.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "setfile/set_file.h"
#include "model/start_dir.h"
#include "startup/last_file_record.h"
#include "system/ansi_path.h"
#include "system/app_error.h"

namespace {

bool Recorded() {
  try {
    efx::WriteLastFileRecord();
  } catch (const efx::AppError&) {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  efx::StartDir = efx::WithTrailingBackslash(argv[1]);
  efx::SetFileName = argv[2];
  const int rounds = std::atoi(argv[4]);
  std::fputs("ready", stdout);
  std::fflush(stdout);
  for (int round = 0; round < rounds; ++round) {
    const std::string event = std::string(argv[3]) + "." + std::to_string(round);
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, event.c_str());
    if (go == nullptr || WaitForSingleObject(go, 30000) != WAIT_OBJECT_0) return 2;
    CloseHandle(go);
    std::fputc(Recorded() ? '0' : '1', stdout);
    std::fflush(stdout);
  }
  return 0;
}
