#include "ui/controls/answering_wait.h"

#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "archive/thread_start.h"
#include "ui/controls/progress_window.h"

namespace efx::ui {

// Shared by the waiting side and the thread, which may outlive it.
struct StartedWork::Shared {
  std::function<void()> run;
  HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::exception_ptr failure;
  ~Shared() { CloseHandle(ended); }

  // No exception leaves the thread: it is kept for the wait, if any is left.
  void Run() noexcept {
    try {
      run();
    } catch (...) {
      failure = std::current_exception();
    }
    run = nullptr;  // what it owns goes now, not with the last of the waiting side
    SetEvent(ended);
  }
};

StartedWork::StartedWork(std::function<void()> run) : shared_(std::make_shared<Shared>()) {
  shared_->run = std::move(run);
  try {
    StartThread([shared = shared_] { shared->Run(); }).detach();
  } catch (...) {
    // No thread to be had: the work is done here, the window waiting for it.
    shared_->Run();
  }
}

StartedWork::~StartedWork() = default;

bool StartedWork::EndsWithin(DWORD ms) const {
  return WaitForSingleObject(shared_->ended, ms) == WAIT_OBJECT_0;
}

HANDLE StartedWork::Ended() const {
  return shared_->ended;
}

void StartedWork::ThrowFailure() const {
  if (shared_->failure) std::rethrow_exception(shared_->failure);
}

namespace {

constexpr DWORD kShownAfterMs = 100;
// Work this short is waited for as a handler's own work is: keys and clicks
// already on their way come after it, as they always did.
constexpr DWORD kQuietMs = 50;

// Set while a wait goes on: LeaveWait ends it.
bool* leaveAsked = nullptr;

// Handles what has come; the exit code of a quit asked for, if one was. Esc,
// wherever it is pressed, leaves the wait.
std::optional<int> HandleMessages(bool& leave) {
  std::optional<int> quit;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = static_cast<int>(message.wParam);
      continue;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      leave = true;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return quit;
}

// The window's direct children but one, disabled while it lives; the focus
// goes to the window, so that no key reaches a control meanwhile.
class ControlsDisabled {
 public:
  ControlsDisabled(HWND window, HWND keep) : focus_(GetFocus()) {
    if (!window) return;
    if (focus_ && (focus_ == window || IsChild(window, focus_)) && focus_ != keep) {
      SetFocus(window);
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (child != keep && !EnableWindow(child, FALSE)) disabled_.push_back(child);
    }
  }
  ~ControlsDisabled() {
    for (HWND child : disabled_) EnableWindow(child, TRUE);
    if (focus_ && IsWindow(focus_) && GetFocus() != focus_ && IsWindowEnabled(focus_)) {
      SetFocus(focus_);
    }
  }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;

 private:
  HWND focus_;
  std::vector<HWND> disabled_;
};

}  // namespace

WaitEnd WaitAnswering(HWND window, StartedWork& work, const wchar_t* doing, WorkProgress* progress,
                      HWND keep) {
  if (work.EndsWithin(kQuietMs)) {
    work.ThrowFailure();
    return WaitEnd::Done;
  }
  bool leave = false;
  bool* const outer = std::exchange(leaveAsked, &leave);
  ProgressWindow* shown = nullptr;
  std::optional<int> quit;
  std::exception_ptr windowFailure;
  bool ended = false;
  {
    ControlsDisabled disabled(window, keep);
    const HANDLE events[] = {work.Ended()};
    const ULONGLONG start = GetTickCount64();
    while (!leave && !quit && !windowFailure) {
      const DWORD woke =
          MsgWaitForMultipleObjects(1, events, FALSE, kShownAfterMs / 2, QS_ALLINPUT);
      if (woke == WAIT_OBJECT_0) {
        ended = true;
        break;
      }
      try {
        if (woke == WAIT_OBJECT_0 + 1) quit = HandleMessages(leave);
        if (GetTickCount64() - start >= kShownAfterMs && !leave && !quit) {
          if (!shown) shown = &ProgressWindow::Show(window, doing, progress, [] { LeaveWait(); });
          shown->Update();
        }
      } catch (...) {
        windowFailure = std::current_exception();
      }
    }
    if (shown) shown->Hide();
  }
  leaveAsked = outer;
  if (quit) PostQuitMessage(*quit);
  if (windowFailure) std::rethrow_exception(windowFailure);
  // The window's children were disabled meanwhile: she goes on where she was.
  if (shown) SetActiveWindow(window);
  if (!ended) return WaitEnd::Left;
  work.ThrowFailure();
  return WaitEnd::Done;
}

void LeaveWait() {
  if (leaveAsked) *leaveAsked = true;
}

}  // namespace efx::ui
