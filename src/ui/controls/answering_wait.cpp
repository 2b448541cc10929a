#include "ui/controls/answering_wait.h"

#include <exception>
#include <optional>
#include <thread>

#include "archive/thread_start.h"
#include "ui/controls/progress_window.h"

namespace efx::ui {
namespace {

class Event {
 public:
  Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { CloseHandle(handle_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Handles what has come; the exit code of a quit asked for, if one was. Esc,
// wherever it is pressed, goes to onEscape when there is one.
std::optional<int> HandleMessages(const std::function<void()>& onEscape) {
  std::optional<int> quit;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = static_cast<int>(message.wParam);
      continue;
    }
    if (onEscape && message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      onEscape();
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return quit;
}

constexpr DWORD kProgressShownMs = 100;

// tick, when given, runs every kProgressShownMs while work goes on; onEscape
// when Esc is pressed. What the window's side throws stops the ticking; it is
// thrown once work has ended.
void RunAnswering(HWND window, const std::function<void()>& work, const std::function<void()>& tick,
                  const std::function<void()>& onEscape = nullptr) {
  Event done;
  std::exception_ptr failure;
  std::thread worker;
  try {
    worker = StartThread([&] {
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      SetEvent(done.Get());
    });
  } catch (...) {
    // No thread to be had: the work is done here, the window waiting for it.
    work();
    return;
  }
  const BOOL wasDisabled = EnableWindow(window, FALSE);
  std::optional<int> quit;
  std::exception_ptr windowFailure;
  const auto guarded = [&](const auto& step) {
    try {
      step();
    } catch (...) {
      if (!windowFailure) windowFailure = std::current_exception();
    }
  };
  const HANDLE events[] = {done.Get()};
  ULONGLONG ticked = GetTickCount64();
  for (DWORD woke; (woke = MsgWaitForMultipleObjects(
                        1, events, FALSE, tick && !windowFailure ? kProgressShownMs : INFINITE,
                        QS_ALLINPUT)) != WAIT_OBJECT_0;) {
    if (woke == WAIT_OBJECT_0 + 1) {
      guarded([&] {
        if (std::optional<int> asked = HandleMessages(onEscape)) quit = asked;
      });
    } else if (woke != WAIT_TIMEOUT) {
      break;
    }
    if (tick && !windowFailure && GetTickCount64() - ticked >= kProgressShownMs) {
      guarded(tick);
      ticked = GetTickCount64();
    }
  }
  worker.join();
  if (!wasDisabled) EnableWindow(window, TRUE);
  if (quit) PostQuitMessage(*quit);
  if (windowFailure) std::rethrow_exception(windowFailure);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void RunWhileAnswering(HWND window, const std::function<void()>& work) {
  RunAnswering(window, work, nullptr);
}

void RunWithProgress(HWND window, const wchar_t* doing, WorkProgress& progress,
                     const std::function<void()>& work) {
  ProgressWindow* shown = nullptr;
  const auto hide = [&] {
    if (shown) shown->Hide();
  };
  try {
    RunAnswering(
        window, work,
        [&] {
          try {
            if (!shown) shown = &ProgressWindow::Show(window, doing, progress);
            shown->Update();
          } catch (...) {
            progress.cancelled = true;  // nothing shows the work any more
            throw;
          }
        },
        [&] {
          if (shown) {
            shown->PressCancel();
          } else {
            progress.cancelled = true;
          }
        });
  } catch (...) {
    hide();
    throw;
  }
  hide();
  // The window was disabled meanwhile: the teacher goes on where she was.
  SetActiveWindow(window);
}

}  // namespace efx::ui
