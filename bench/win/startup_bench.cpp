// Time from process start to a visible window: efxtune showing set 1 against
// a program that opens one empty window. Runs both alternately under the
// same wineserver, each in a fresh working folder; prints the medians.
// Usage: startup_bench [runs] [other.exe ...]   (all beside this one; each
// other.exe is another build of efxtune, timed in the same runs)
// With EFX_BENCH_RECORD set, each folder's teacher.ini names that set file.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// exe is a file name beside this program, caption the exact title of the window to wait for, and
// ms gains one figure per run.
struct Program {
  const char* exe;
  const wchar_t* caption;
  std::vector<double> ms;
};

std::string Beside(const char* name) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, length);
  // Keeps the path through its last backslash: C:\b\startup_bench.exe with name efxtune.exe gives
  // C:\b\efxtune.exe.
  return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

HWND VisibleWindowOf(DWORD pid, const wchar_t* caption) {
  HWND found = nullptr;
  // Each search resumes after the window found last. The owner check matters because several
  // builds share one caption, and a window may exist before it is visible.
  while ((found = FindWindowExW(nullptr, found, nullptr, caption))) {
    DWORD owner = 0;
    GetWindowThreadProcessId(found, &owner);
    if (owner == pid && IsWindowVisible(found)) return found;
  }
  return nullptr;
}

void WriteRecord(const std::string& folder) {
  const char* record = std::getenv("EFX_BENCH_RECORD");
  // Without the variable no teacher.ini is written, and the program starts in an empty folder.
  if (!record) return;
  const std::string text = std::string("[TEACHERFILE]\r\nteachername=") + record + "\r\n";
  HANDLE file = CreateFileA((folder + "\\teacher.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Milliseconds from CreateProcess to the visible window, or -1.
double TimeOneStart(const Program& program, const std::string& folder) {
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteRecord(folder);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string exe = Beside(program.exe);
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  // Read before CreateProcessA, so the cost of creating the process is part of the figure.
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &si, &pi)) {
    return -1;
  }
  HWND window = nullptr;
  double elapsed = 0;
  // Looks about once a millisecond and gives up after 20 s. The clock is read after each look, so
  // the figure includes the look that found the window.
  while (!window && elapsed < 20000) {
    window = VisibleWindowOf(pi.dwProcessId, program.caption);
    QueryPerformanceCounter(&now);
    // Multiplying by 1000.0 first makes the division floating point: 2,500,000 ticks at 10,000,000
    // a second give 250 ms.
    elapsed = 1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart;
    if (!window) Sleep(1);
  }
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  // Waiting for the end keeps this process from running into the next timing, and frees its
  // working folder for removal by main. One still running after 10 s is ended by force.
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return window ? elapsed : -1;
}

// Takes a copy, so sorting leaves the caller's run order alone. An even count averages the middle
// two: 5, 1, 3, 9 gives (3 + 5) / 2 = 4.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 11;
  constexpr const wchar_t* kCaption = L"計算練習の各種効果設定ユーティリティ Ver 1.20 R2";
  // The ratios at the end rely on this order: efxtune at 0, the minimal window at 1, other builds
  // from 2 on.
  std::vector<Program> programs = {{"efxtune.exe", kCaption, {}},
                                   {"minimal_window.exe", L"minimal window", {}}};
  for (int i = 2; i < argc; ++i) programs.push_back({argv[i], kCaption, {}});
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  for (int run = 0; run < runs; ++run) {
    // Every program starts once per run, so a slow spell of the machine falls on all of them
    // rather than on one.
    for (Program& program : programs) {
      std::string folder = std::string(temp) + "efx_startup_" +
                           std::to_string(GetCurrentProcessId()) + "_" + std::to_string(run) + "_" +
                           program.exe;
      double ms = TimeOneStart(program, folder);
      if (ms < 0) {
        std::printf("%s did not show its window\n", program.exe);
        return 1;
      }
      program.ms.push_back(ms);
      // RemoveDirectoryA only removes an empty folder, so the record goes first; where none was
      // written, the delete simply fails.
      DeleteFileA((folder + "\\teacher.ini").c_str());
      RemoveDirectoryA(folder.c_str());
    }
  }
  for (const Program& program : programs) {
    auto [low, high] = std::minmax_element(program.ms.begin(), program.ms.end());
    std::printf("%-20s median %7.1f ms  (min %.1f, max %.1f, %d runs)\n", program.exe,
                Median(program.ms), *low, *high, runs);
  }
  std::printf("ratio efxtune / minimal: %.3f\n", Median(programs[0].ms) / Median(programs[1].ms));
  for (size_t i = 2; i < programs.size(); ++i) {
    std::printf("ratio efxtune / %s: %.3f\n", programs[i].exe,
                Median(programs[0].ms) / Median(programs[i].ms));
  }
  return 0;
}
