#pragma once
// How long a window keeps a message waiting: the benchmarks' measure of a
// window that stops answering.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

inline double Now() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

// This thread's messages are handled while busy() holds.
inline void PumpWhile(const std::function<bool()>& busy) {
  while (busy()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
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
          ended_ = true;
        }) {}
  // The window's thread answers the last WM_NULL meanwhile.
  double Stop() {
    stop_ = true;
    PumpWhile([&] { return !ended_; });
    thread_.join();
    return longest_;
  }

 private:
  std::atomic<bool> stop_{false}, ended_{false};
  std::atomic<double> longest_{0};
  std::thread thread_;
};
