// The preview of a long sound: seconds until it plays and the longest time
// the window went without answering (another thread sends it WM_NULL every
// 10 ms), for the player (made ready on a thread of its own) and, as a
// yardstick, for the same wave made on the window's thread.
// Usage: preview_bench SOURCE (a Windows path)
#include <windows.h>

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "media/preview_file.h"
#include "ui/controls/media_player.h"

namespace {

double Now() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

// The longest wait for the window's answer while it runs.
class AnswerWatch {
 public:
  explicit AnswerWatch(HWND window)
      : thread_([this, window] {
          while (!stop_) {
            const double start = Now();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &result);
            longest_ = std::max(longest_.load(), Now() - start);
            Sleep(10);
          }
        }) {}
  double Stop() {
    stop_ = true;
    thread_.join();
    return longest_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<double> longest_{0};
  std::thread thread_;
};

void PumpWhile(const std::function<bool()>& busy) {
  while (busy()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: preview_bench SOURCE\n");
    return 2;
  }
  const std::string source = argv[1];
  HWND window = CreateWindowExW(0, L"STATIC", L"preview", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  {
    efx::ui::MediaPlayer player;
    AnswerWatch watch(window);
    const double start = Now();
    player.OpenAndPlay(source);
    PumpWhile([&] { return player.IsPreparing(); });
    const double ready = Now() - start;
    PumpWhile([&] { return Now() - start < ready + 0.1; });
    std::printf("player: plays after %.2f s (%s); longest without an answer %.3f s\n", ready,
                player.IsOpen() ? "playing" : "not open", watch.Stop());
  }
  {
    AnswerWatch watch(window);
    const double start = Now();
    auto made = efx::PreviewFile::For(source, efx::DrillMedia::Sound);
    const double ready = Now() - start;
    PumpWhile([&] { return Now() - start < ready + 0.1; });
    std::printf(
        "on the window's thread: ready after %.2f s (%s); longest without an answer %.3f s\n",
        ready, made ? "made" : "failed", watch.Stop());
  }
  DestroyWindow(window);
  return 0;
}
