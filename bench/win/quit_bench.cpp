// Seconds from OK on the quit question to the end of efxtune.exe: with the
// preview of a sound on a share held in its read and another sound played
// since, against the same quit with no sound played. Each run starts in a
// fresh folder; prints the medians and whether a quit left a file there.
// Needs the disk out of reach (EFX_BLOCKING_DISK, scripts/wine-env.sh).
// Usage: quit_bench [runs]   (efxtune.exe beside this one)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "seconds.h"

namespace {

using namespace efx::test::remote;

std::string Beside(const char* name) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, length);
  return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

void Write(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// 0.1 s of 8 kHz 8-bit mono silence.
std::string Wave() {
  const int samples = 800;
  std::string wave = "RIFF    WAVEfmt ";
  const unsigned char format[] = {16, 0, 0,    0,    1, 0, 1, 0, 0x40, 0x1F,
                                  0,  0, 0x40, 0x1F, 0, 0, 1, 0, 8,    0};
  wave.append(reinterpret_cast<const char*>(format), sizeof format);
  wave += "data";
  for (int shift : {0, 8, 16, 24}) wave += static_cast<char>((samples >> shift) & 0xFF);
  wave.append(samples, '\x80');
  const int riff = static_cast<int>(wave.size()) - 8;
  for (int i = 0; i < 4; ++i) wave[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
  return wave;
}

int FilesIn(const std::string& folder) {
  int count = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (found.cFileName[0] != '.') ++count;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

// The disk's count of reads waiting now; -1 when unknown.
int ReadsWaiting(const std::string& disk) {
  HANDLE file = CreateFileA((disk + "\\state").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  char text[128] = {};
  DWORD got = 0;
  ReadFile(file, text, sizeof text - 1, &got, nullptr);
  CloseHandle(file);
  const char* reading = std::strstr(text, "reading=");
  return reading ? std::atoi(reading + 8) : -1;
}

bool PressF4In(const RemoteForm1& form, HWND box) {
  const DWORD thread = GetWindowThreadProcessId(form.form, nullptr);
  ClickAt(box, {4, 4});
  return WaitUntil([&] { return FocusOf(thread) == box; }) && PressRealKey(form.form, VK_F4);
}

// The seconds of one quit, or -1 when the run went wrong; extra counts a
// file the quit left beside the sound and the record.
double TimeOneQuit(const std::string& folder, const std::string& held, int& extra) {
  CreateDirectoryA(folder.c_str(), nullptr);
  Write(folder + "\\seikai.wav", Wave());
  Process run(Beside("efxtune.exe"), folder);
  if (!run.Started()) return -1;
  RemoteForm1 form(WaitForTopWindow(run.Id(), nullptr, kForm1Caption));
  if (!form.Missing().empty()) return -1;
  if (!held.empty()) {
    Paste(form.fieldBoxes[4], std::wstring(held.begin(), held.end()));
    if (!WaitForAnsiText(form.fieldBoxes[4], held) || !PressF4In(form, form.fieldBoxes[4])) {
      return -1;
    }
    Sleep(500);  // the read waits by now
    if (!PressF4In(form, form.fieldBoxes[2])) return -1;
    Sleep(200);
  }
  Press(form.Button1);
  MessageBoxView question = WaitForMessageBox(run.Id(), L"警告");
  HWND ok = question.box ? ChildWithText(question.box, L"Button", L"OK") : nullptr;
  if (!ok) return -1;
  DWORD code = 1;
  bool ended = false;
  const double seconds = Seconds([&] {
    Press(ok);
    ended = run.WaitForExit(code);
  });
  extra += FilesIn(folder) - 2;
  return ended ? seconds : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  const char* disk = std::getenv("EFX_BLOCKING_DISK");
  if (!disk) {
    std::fprintf(stderr, "EFX_BLOCKING_DISK is not set\n");
    return 1;
  }
  const std::string base = Beside("quit-bench");
  CreateDirectoryA(base.c_str(), nullptr);
  std::vector<double> held, plain;
  int extra = 0;
  for (int run = 0; run < runs; ++run) {
    const std::string name =
        "quit" + std::to_string(GetCurrentProcessId()) + "." + std::to_string(GetTickCount64());
    const std::string file = std::string(disk) + "\\held\\" + name + "\\stereo.mp3";
    const double a = TimeOneQuit(base + "\\h" + std::to_string(run), file, extra);
    const int waiting = ReadsWaiting(disk);
    GetFileAttributesA((std::string(disk) + "\\release." + name).c_str());
    const double b = TimeOneQuit(base + "\\p" + std::to_string(run), "", extra);
    std::printf(
        "run %d: held read %.3f s (reads still waiting after the end: %d), no sound %.3f s\n",
        run + 1, a, waiting, b);
    if (a >= 0) held.push_back(a);
    if (b >= 0) plain.push_back(b);
  }
  std::printf(
      "median of %d runs, OK to process end: held read %.3f s (%zu ended), "
      "no sound %.3f s (%zu ended); files left beside the sound and record: %d\n",
      runs, Median(held), held.size(), Median(plain), plain.size(), extra);
  return 0;
}
