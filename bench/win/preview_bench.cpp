// The preview of a long sound: seconds until it plays and the longest time
// the window went without answering (another thread sends it WM_NULL every
// 10 ms), for the player (made ready on a thread of its own) and, as a
// yardstick, for the same wave made on the window's thread. With NEXT, a
// short wave: the seconds the window waits when NEXT is picked 30 ms into
// the preview of SOURCE (and NEXT alone, what opening it costs by itself),
// and when the player ends (the program quits) 30 ms into it, with the
// longest time without an answer for each.
// Usage: preview_bench SOURCE [NEXT] (Windows paths)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "answer_watch.h"
#include "media/preview_file.h"
#include "ui/controls/media_player.h"

namespace {

double Seconds(const std::function<void()>& work) {
  const double start = Now();
  work();
  return Now() - start;
}

// 30 ms into the preview of source, as a person picks the next sound or
// quits; the seconds the window's thread spends in what follows.
void DropInto(HWND window, const std::string& source, const std::string& next) {
  double alone = 0, picked = 0, ended = 0, longestPicked = 0, longestEnded = 0;
  {
    efx::ui::MediaPlayer player;
    alone = Seconds([&] { player.OpenAndPlay(next); });
  }
  {
    efx::ui::MediaPlayer player;
    player.OpenAndPlay(source);
    const double start = Now();
    PumpWhile([&] { return Now() - start < 0.03; });
    AnswerWatch watch(window);
    picked = Seconds([&] { player.OpenAndPlay(next); });
    longestPicked = watch.Stop();
  }
  {
    auto player = std::make_unique<efx::ui::MediaPlayer>();
    player->OpenAndPlay(source);
    const double start = Now();
    PumpWhile([&] { return Now() - start < 0.03; });
    AnswerWatch watch(window);
    ended = Seconds([&] { player.reset(); });
    longestEnded = watch.Stop();
  }
  std::printf(
      "next sound alone: %.3f s; 30 ms in: the window waited %.3f s (longest without an answer "
      "%.3f s); the player's end 30 ms in: %.3f s (%.3f s)\n",
      alone, picked, longestPicked, ended, longestEnded);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::printf("usage: preview_bench SOURCE [NEXT]\n");
    return 2;
  }
  const std::string source = argv[1];
  HWND window = CreateWindowExW(0, L"STATIC", L"preview", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (argc == 3) {
    DropInto(window, source, argv[2]);
    DestroyWindow(window);
    return 0;
  }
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
