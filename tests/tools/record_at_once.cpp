// Records a set file in teacher.ini as a confirmed quit does, the moment the
// test sets the named event, so that tests meet programs quitting together
// without the cost of their windows. Prints "ready" once it waits.
// Usage: record_at_once START_DIR SET_FILE EVENT
// Exit code 0: recorded; 1: refused; 2: wrong use, or not let go within 30 s.
#include <windows.h>

#include <cstdio>

#include "model/set_file.h"
#include "model/start_dir.h"
#include "startup/last_file_record.h"
#include "system/ansi_path.h"
#include "system/app_error.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  efx::StartDir = efx::WithTrailingBackslash(argv[1]);
  efx::SetFileName = argv[2];
  HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
  if (go == nullptr) return 2;
  std::fputs("ready", stdout);
  std::fflush(stdout);
  if (WaitForSingleObject(go, 30000) != WAIT_OBJECT_0) return 2;
  try {
    efx::WriteLastFileRecord();
  } catch (const efx::AppError&) {
    return 1;
  }
  return 0;
}
