// From 使う in the recording window to the row showing the new file: seconds
// for a 2 s take and a full 10 s one, and the peak working set. The sound
// server plays a steady tone meanwhile (bench/record_bench.sh).
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "model/effect_set.h"
#include "ui/controls/application.h"
#include "ui/namset1.h"
#include "ui/record_window.h"

namespace {

double Now() {
  // Readings come from one system-wide counter, so a time taken on the helper thread can be
  // subtracted from one taken on the main thread.
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

// Tests the condition before each 5 ms sleep, so one that already holds returns at once; false
// means ms ran out first.
bool WaitFor(auto condition, DWORD ms) {
  for (ULONGLONG end = GetTickCount64() + ms; GetTickCount64() < end; Sleep(5)) {
    if (condition()) return true;
  }
  return false;
}

double MiB(SIZE_T bytes) {
  return bytes / 1048576.0;
}

// Posts the notification a button would send its parent, so the caller doesn't wait for the
// window's thread to handle it. The button's own enabled state is not consulted here, hence the
// wait for IDOK below.
void Click(HWND window, int id) {
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  HWND application = efx::ui::InitApplication(L"record bench");
  efx::ui::TForm1 form(application);
  form.Show();
  const std::wstring caption = std::wstring(efx::ui::kRecordCaptionStart) + L"正解音";
  std::printf("take_s run use_to_row_s field peak_working_set_MiB\n");
  // The short takes go first: the peak working set is the highest since the process began and
  // never falls, so a long take would hide the figure of a short one after it.
  for (int seconds : {2, efx::ui::kRecordLimitSeconds}) {
    for (int run = 1; run <= runs; ++run) {
      // Stays 0 if the recording window is not found within 10 s; the row then shows -1 as its
      // time.
      std::atomic<double> used{0};
      std::thread person([&] {
        HWND window = nullptr;
        if (!WaitFor([&] { return (window = FindWindowW(L"#32770", caption.c_str())) != nullptr; },
                     10000)) {
          return;
        }
        Click(window, efx::ui::kRecordButtonId);
        Sleep(seconds * 1000);
        // The limit ends a full take by itself.
        if (seconds < efx::ui::kRecordLimitSeconds) Click(window, efx::ui::kRecordButtonId);
        WaitFor([&] { return IsWindowEnabled(GetDlgItem(window, IDOK)) != FALSE; }, 20000);
        Sleep(200);
        // Stamped before the click is posted, so delivery of the message counts in the measured
        // time.
        used = Now();
        Click(window, IDOK);
      });
      form.Edit4Record();
      const double shown = Now();
      // The thread uses this iteration's locals by reference, so it has to end before they go.
      person.join();
      char field[300] = {};
      GetWindowTextA(form.Control("Edit4"), field, sizeof field);
      PROCESS_MEMORY_COUNTERS memory{};
      GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
      std::printf("%d %d %.4f %s %.1f\n", seconds, run, used > 0 ? shown - used : -1.0, field,
                  MiB(memory.PeakWorkingSetSize));
      std::fflush(stdout);
    }
  }
  return 0;
}
