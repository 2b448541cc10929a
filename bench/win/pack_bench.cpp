// A set file whose sets name about 100 MB of photos and recordings: packing
// it against a plain copy of the same files (flushed, as the pack is) and
// against the floor (one read and one write of the same bytes), in turns in
// the same runs; the longest the window goes without answering (another
// thread sends it WM_NULL every 10 ms) while it saves the pack and while it
// opens it, against the same open on the window's thread; start-up of the
// real window with a recorded pack against a recorded plain set file, to the
// set drawn; the bytes /apply N reads from the pack against the pack's size;
// the peak working set.
// Usage: pack_bench FOLDER [runs] (a Windows path)
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "answer_watch.h"
#include "model/effect_set.h"
#include "model/field_file.h"
#include "pack/pack_open.h"
#include "pack/pack_save.h"
#include "setfile/set_file.h"
#include "pack/set_loading.h"
#include "model/start_dir.h"
#include "ui/controls/application.h"
#include "ui/namset1.h"
#include "seconds.h"
#include "system/ansi_path.h"
#include "system/file_stream.h"
#include "system/folder_tree.h"
#include "ui/controls/answering_wait.h"

namespace {

constexpr int kPhotos = 16;
constexpr int kRecordings = 4;
constexpr std::size_t kFileBytes = 5 << 20;  // 20 files, 100 MiB
constexpr std::size_t kChunk = 1 << 20;

// Photos are noise behind a JPEG signature (stored as they are); recordings
// a tone with noise behind a wave header (deflated, as a real one).
bool WriteMedia(const std::string& path, bool photo, std::uint32_t seed) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string chunk(kChunk, '\0');
  bool ok = true;
  for (std::size_t written = 0; ok && written < kFileBytes; written += kChunk) {
    for (std::size_t i = 0; i < kChunk; ++i) {
      seed = seed * 1664525u + 1013904223u;
      chunk[i] = photo ? static_cast<char>(seed >> 24)
                       : static_cast<char>(((i / 2) % 64) * 3 + ((seed >> 29) & 3));
    }
    if (written == 0) {
      const std::string head = photo ? std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)
                                     : std::string("RIFF\0\0\0\0WAVEfmt ", 16);
      chunk.replace(0, head.size(), head);
    }
    DWORD done = 0;
    ok = WriteFile(file, chunk.data(), kChunk, &done, nullptr) && done == kChunk;
  }
  CloseHandle(file);
  return ok;
}

std::vector<std::string> MakeMedia(const std::string& folder) {
  std::vector<std::string> files;
  for (int i = 0; i < kPhotos + kRecordings; ++i) {
    const bool photo = i < kPhotos;
    const std::string path =
        folder + (photo ? "photo" : "recording") + std::to_string(i) + (photo ? ".jpg" : ".wav");
    if (!WriteMedia(path, photo, 1234u + i)) return {};
    files.push_back(path);
  }
  return files;
}

void NameThemInTheSets(const std::vector<std::string>& files) {
  efx::ResetAllSets();
  const efx::Field rows[5] = {efx::Field::CorrectImage, efx::Field::CorrectSound,
                              efx::Field::WrongImage, efx::Field::WrongSound,
                              efx::Field::NormalImage};
  for (int set = 1; set < efx::kSetCount; ++set) {
    for (int row = 0; row < 5; ++row) {
      const bool sound = row == 1 || row == 3;
      const int index = sound ? kPhotos + (set + row) % kRecordings : (set * 3 + row) % kPhotos;
      efx::SetAt(set)[rows[row]].Assign(files[index]);
    }
  }
}

void FlushFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  FlushFileBuffers(file);
  CloseHandle(file);
}

// Durable, each copy is flushed before the clock stops, as the pack is: a
// copy the disk has not yet taken is not one a stick may be pulled after.
double CopyAll(const std::vector<std::string>& files, const std::string& folder, bool durable) {
  efx::RemoveFolderTree(folder);
  CreateDirectoryA(folder.c_str(), nullptr);
  return Seconds([&] {
    for (const std::string& file : files) {
      const std::string copy = folder + file.substr(file.rfind('\\') + 1);
      CopyFileA(file.c_str(), copy.c_str(), FALSE);
      if (durable) FlushFile(copy);
    }
  });
}

// Every file read once and written once, into one file, as packing must.
double Floor(const std::vector<std::string>& files, const std::string& target) {
  return Seconds([&] {
    HANDLE out = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string chunk(kChunk, '\0');
    for (const std::string& file : files) {
      HANDLE in = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD got = 0, written = 0;
      while (ReadFile(in, chunk.data(), kChunk, &got, nullptr) && got > 0) {
        WriteFile(out, chunk.data(), got, &written, nullptr);
      }
      CloseHandle(in);
    }
    FlushFileBuffers(out);
    CloseHandle(out);
  });
}

void WriteRecord(const std::string& folder, const std::string& setFile) {
  const std::string text = "[TEACHERFILE]\r\nteachername=" + setFile + "\r\n";
  HANDLE file = CreateFileA((folder + "teacher.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

struct Start {
  double seconds;
  double longestWithoutAnswer;
};

// A set is shown once drawn: what the window has pending, its paints among
// it, is handled inside the clock, as a pack's wait handles it meanwhile.
void HandlePending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The real window started in folder with setFile recorded, to the set shown.
Start StartWindow(const std::string& folder, const std::string& setFile) {
  WriteRecord(folder, setFile);
  SetCurrentDirectoryA(folder.c_str());
  HWND application = efx::ui::InitApplication(L"pack bench");
  Start start{};
  // The clock stops before the watch does, which may wait out its pause, and
  // before the window closes: neither is part of start-up.
  std::optional<efx::ui::TForm1> form;
  std::optional<AnswerWatch> answering;
  start.seconds = Seconds([&] {
    form.emplace(application);
    answering.emplace(form->Handle());
    form->Show();
    HandlePending();
  });
  start.longestWithoutAnswer = answering->Stop();
  if (efx::SetFileName != setFile) std::printf("start-up did not open %s\n", setFile.c_str());
  return start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::uint64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

struct Applied {
  bool loaded = false;
  std::uint64_t packRead = 0;  // bytes read of the pack
  std::uint64_t taken = 0;     // bytes of the files written out
};

std::uint64_t FilesSizeIn(const std::string& folder) {
  std::uint64_t total = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      total += FileSize(folder + found.cFileName);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return total;
}

// What /apply N does to the pack (unpack set N's files into a temporary
// folder), the pack read through a source that counts its bytes.
Applied ApplyFromPack(const std::string& pack, int set) {
  Applied applied;
  HANDLE file = CreateFileA(pack.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  std::optional<efx::TemporaryFolder> folder = efx::TemporaryFolder::Make();
  if (file == INVALID_HANDLE_VALUE || !folder) return applied;
  efx::FileSource source(file);
  auto table = std::make_unique<efx::SetTableArray>();
  std::string setFolder;
  applied.loaded =
      efx::UnpackSetFile(source, folder->Path(), set, *table, setFolder) == efx::PackRefusal::None;
  applied.packRead = source.BytesRead();
  CloseHandle(file);
  applied.taken = FilesSizeIn(folder->Path() + efx::kPackMediaFolder + "\\");
  return applied;
}

double PeakWorkingSetMiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize / 1048576.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc < 2) {
    std::printf("usage: pack_bench FOLDER [runs]\n");
    return 2;
  }
  const std::string folder = efx::WithTrailingBackslash(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string media = folder + "media\\", drill = folder + "drill\\";
  CreateDirectoryA(media.c_str(), nullptr);
  CreateDirectoryA(drill.c_str(), nullptr);
  SetEnvironmentVariableA("LOCALAPPDATA", (folder + "appdata").c_str());
  const std::vector<std::string> files = MakeMedia(media);
  if (files.empty()) {
    std::printf("could not write the media\n");
    return 1;
  }
  efx::StartDir = drill;
  NameThemInTheSets(files);
  const std::string pack = folder + "room.zip";
  std::vector<double> packing, copying, durableCopying, floors;
  for (int run = 0; run < runs; ++run) {
    copying.push_back(CopyAll(files, folder + "copy\\", false));
    durableCopying.push_back(CopyAll(files, folder + "copy\\", true));
    floors.push_back(Floor(files, folder + "floor.bin"));
    packing.push_back(Seconds([&] { efx::SavePack(pack); }));
    if (efx::SetFileName != pack) {
      std::printf("the pack was not written\n");
      return 1;
    }
  }
  const double packMedian = Median(packing), copyMedian = Median(durableCopying);
  std::printf("%d files, %.1f MiB; pack %.1f MiB\n", kPhotos + kRecordings,
              files.size() * double(kFileBytes) / 1048576.0, FileSize(pack) / 1048576.0);
  std::printf(
      "packing %.3f s, plain copy flushed as the pack is %.3f s (unflushed %.3f s),"
      " floor (one read, one write) %.3f s (medians of %d): %.2f x the flushed copy,"
      " %.2f x the floor\n",
      packMedian, copyMedian, Median(copying), Median(floors), runs, packMedian / copyMedian,
      packMedian / Median(floors));
  std::printf("peak working set after packing: %.1f MiB\n", PeakWorkingSetMiB());

  HWND window = CreateWindowExW(0, L"STATIC", L"pack", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  AnswerWatch saving(window);
  const double saved = Seconds([&] {
    const auto save = std::make_shared<efx::PackSave>(pack);
    const auto progress = std::make_shared<efx::WorkProgress>();
    efx::ui::StartedWork work([save, progress] { save->Run(progress.get()); });
    if (efx::ui::WaitAnswering(window, work, L"saving", progress.get()) == efx::ui::WaitEnd::Done) {
      save->Finish();
    }
  });
  std::printf("saving the pack in the window: %.3f s (%s), longest without an answer %.3f s\n",
              saved, efx::SetFileName == pack ? "saved" : "FAILED", saving.Stop());
  efx::LoadOutcome outcome = efx::LoadOutcome::NotOpened;
  AnswerWatch answering(window);
  const double opened = Seconds([&] {
    const auto load = std::make_shared<efx::SetLoad>(pack, std::nullopt);
    efx::ui::StartedWork work([load] { load->Run(); });
    if (efx::ui::WaitAnswering(window, work, L"opening") == efx::ui::WaitEnd::Done) {
      outcome = load->Take();
    }
  });
  std::printf("opening the pack in the window: %.3f s (%s), longest without an answer %.3f s\n",
              opened, outcome == efx::LoadOutcome::Loaded ? "loaded" : "FAILED", answering.Stop());
  AnswerWatch blocked(window);
  const double onThread = Seconds([&] {
    efx::SetFileName = pack;
    outcome = efx::LoadSetOrPack();
  });
  std::printf("the same on the window's thread: %.3f s, longest without an answer %.3f s\n",
              onThread, blocked.Stop());
  DestroyWindow(window);

  const std::string plain = folder + "room.nam";
  efx::SaveSetFile(plain);
  std::vector<double> withPack, withPlain, packGaps;
  // Each first in turn, so that neither always starts after the other.
  for (int run = 0; run < runs; ++run) {
    if (run % 2) withPlain.push_back(StartWindow(drill, plain).seconds);
    const Start fromPack = StartWindow(drill, pack);
    withPack.push_back(fromPack.seconds);
    packGaps.push_back(fromPack.longestWithoutAnswer);
    if (run % 2 == 0) withPlain.push_back(StartWindow(drill, plain).seconds);
  }
  std::printf(
      "start-up to the set shown: recorded pack %.3f s, recorded set file %.3f s"
      " (medians of %d): %.2f x; longest without an answer while it opens the pack"
      " %.3f s (the longest of %d)\n",
      Median(withPack), Median(withPlain), runs, Median(withPack) / Median(withPlain),
      *std::max_element(packGaps.begin(), packGaps.end()), runs);
  NameThemInTheSets(files);

  const Applied applied = ApplyFromPack(pack, 5);
  std::printf(
      "/apply 5 from the pack (%s): %.1f MiB read of the pack's %.1f MiB (FileSource::BytesRead);"
      " set 5's files %.1f MiB\n",
      applied.loaded ? "loaded" : "FAILED", applied.packRead / 1048576.0,
      FileSize(pack) / 1048576.0, applied.taken / 1048576.0);
  std::printf("peak working set: %.1f MiB (at most 64 MiB)\n", PeakWorkingSetMiB());
  return 0;
}
