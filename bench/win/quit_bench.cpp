// Seconds from OK on the quit question to the end of efxtune.exe: with the
// preview of a sound on a share held in its read and another sound played
// since, against the same quit with no sound played. Each run starts in a
// fresh folder; prints the medians and whether a quit left a file there.
// Then each wait of the window for a share whose reads stopped answering
// (and the apply's for a drill folder held): how long the window took to
// answer, from ｷｬﾝｾﾙ to the wait's end, from OK on the quit to the end.
// Needs the disk out of reach (EFX_BLOCKING_DISK, scripts/wine-env.sh).
// Usage: quit_bench [runs]   (efxtune.exe beside this one)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/remote_form1.h"
#include "e2e/remote_ui.h"
#include "answer_watch.h"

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

// おしまい, OK on its question, and 保存しない on the save question where one
// follows (a set edited since its load): the seconds from the last press to
// the end of the process, -1 when it did not end.
double ConfirmQuit(Process& run, const RemoteForm1& form) {
  Press(form.Button1);
  MessageBoxView question = WaitForMessageBox(run.Id(), L"警告");
  HWND ok = question.box ? ChildWithText(question.box, L"Button", L"OK") : nullptr;
  if (!ok) return -1;
  double start = Now();
  Press(ok);
  for (const double until = Now() + 2; Now() < until && run.Running(); Sleep(2)) {
    HWND box = FindTopWindow(run.Id(), L"#32770", L"保存の確認");
    HWND no = box ? ChildWithText(box, L"Button", L"保存しない") : nullptr;
    if (no) {
      start = Now();
      Press(no);
      break;
    }
  }
  DWORD code = 1;
  return run.WaitForExit(code) ? Now() - start : -1;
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
  const double seconds = ConfirmQuit(run, form);
  extra += FilesIn(folder) - 2;
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

double Max(const std::vector<double>& values) {
  return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// The waits for a share whose reads stopped answering (the blocking disk's
// held files), each in a run of its own: the longest the window took to
// answer while the wait showed, the seconds from ｷｬﾝｾﾙ to the wait's end, and
// (in another run) from OK on the quit question to the end of the process.
enum class Wait { StartRecord, LoadPack, OldPack, PackSave, Apply };

struct WaitRow {
  const char* name;
  Wait wait;
};

const WaitRow kWaits[] = {
    {"start, recorded set file", Wait::StartRecord},
    {"load button, pack", Wait::LoadPack},
    {"save over a pack, its look at the old one", Wait::OldPack},
    {"pack save, a file it packs", Wait::PackSave},
    {"apply, the drill's folder held", Wait::Apply},
};

struct WaitFigures {
  double longestAnswer = -1, cancel = -1, quit = -1;
};

std::wstring Wide(const std::string& ansi) {
  return std::wstring(ansi.begin(), ansi.end());
}

// Starts efxtune.exe in folder and brings it to the wait; the wait's window,
// or nullptr when the run went wrong.
HWND StartWaiting(Process& run, const std::string& folder, const std::string& disk,
                  const std::string& name, Wait wait, RemoteForm1*& form,
                  std::unique_ptr<RemoteForm1>& holder) {
  if (!run.Started()) return nullptr;
  holder = std::make_unique<RemoteForm1>(WaitForTopWindow(run.Id(), nullptr, kForm1Caption));
  form = holder.get();
  if (!form->Missing().empty()) return nullptr;
  const std::string held = disk + "\\held\\" + name + "\\";
  const auto choose = [&](HWND button, const std::string& path) {
    Press(button);
    HWND dialog = WaitForFileDialog(run.Id());
    return dialog && ChooseFile(dialog, Wide(path));
  };
  switch (wait) {
    case Wait::StartRecord:
      break;
    case Wait::LoadPack:
      if (!choose(form->Button4, held + "explorer.zip")) return nullptr;
      break;
    case Wait::OldPack:
      if (!choose(form->Button10, held + "explorer.zip")) return nullptr;
      break;
    case Wait::PackSave:
      Paste(form->fieldBoxes[2], Wide(held + "voice.m4a"));
      if (!WaitForAnsiText(form->fieldBoxes[2], held + "voice.m4a") ||
          !choose(form->Button10, folder + "\\room.zip")) {
        return nullptr;
      }
      break;
    case Wait::Apply:
      PressKey(form->form, VK_F5);
      break;
  }
  return WaitForTopWindow(run.Id(), L"EfxProgress", nullptr);
}

// One run: the figures it measured; quit says which end it takes.
void TimeOneWait(const std::string& base, const std::string& disk, const WaitRow& row, bool quit,
                 WaitFigures& figures) {
  const std::string name =
      "wait" + std::to_string(GetCurrentProcessId()) + "." + std::to_string(GetTickCount64());
  const std::string folder = base + "\\" + name;
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string record = row.wait == Wait::StartRecord
                                 ? disk + "\\held\\" + name + "\\teacher.nam"
                                 : std::string("no file");
  Write(folder + "\\teacher.ini", "[TEACHERFILE]\r\nteachername=" + record + "\r\n");
  // Another apply's lock, for the apply's wait.
  HANDLE lock = row.wait == Wait::Apply
                    ? CreateFileA((folder + "\\efxtune.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                  0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                    : INVALID_HANDLE_VALUE;
  Process run(Beside("efxtune.exe"), folder);
  RemoteForm1* form = nullptr;
  std::unique_ptr<RemoteForm1> holder;
  HWND wait = StartWaiting(run, folder, disk, name, row.wait, form, holder);
  if (wait) {
    if (!quit) {
      // A second of the window's answers while the read waits.
      double longest = 0;
      for (const double end = Now() + 1.0; Now() < end; Sleep(10)) {
        const double start = Now();
        DWORD_PTR result = 0;
        SendMessageTimeoutW(form->form, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
        longest = std::max(longest, Now() - start);
      }
      figures.longestAnswer = longest;
      HWND cancel = GetDlgItem(wait, IDCANCEL);
      const double start = Now();
      PostMessageW(cancel, BM_CLICK, 0, 0);
      while (IsWindowVisible(wait) && Now() - start < 10) Sleep(1);
      if (!IsWindowVisible(wait)) figures.cancel = Now() - start;
    } else {
      figures.quit = ConfirmQuit(run, *form);
    }
  }
  GetFileAttributesA((disk + "\\release." + name).c_str());
  if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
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
  for (const WaitRow& row : kWaits) {
    std::vector<double> answers, cancels, quits;
    for (int run = 0; run < runs; ++run) {
      WaitFigures figures;
      TimeOneWait(base, disk, row, false, figures);
      TimeOneWait(base, disk, row, true, figures);
      if (figures.longestAnswer >= 0) answers.push_back(figures.longestAnswer);
      if (figures.cancel >= 0) cancels.push_back(figures.cancel);
      if (figures.quit >= 0) quits.push_back(figures.quit);
    }
    std::printf(
        "%s: longest answer while waiting %.3f s (worst of %zu runs), ｷｬﾝｾﾙ to the wait's end "
        "median %.3f s, worst %.3f s (%zu), OK on the quit question to the process's end "
        "median %.3f s, worst %.3f s (%zu)\n",
        row.name, Max(answers), answers.size(), Median(cancels), Max(cancels), cancels.size(),
        Median(quits), Max(quits), quits.size());
  }
  return 0;
}
