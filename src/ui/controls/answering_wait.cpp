#include "ui/controls/answering_wait.h"

#include <exception>
#include <optional>
#include <thread>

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

// Handles what has come; the exit code of a quit asked for, if one was.
std::optional<int> HandleMessages() {
  std::optional<int> quit;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = static_cast<int>(message.wParam);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return quit;
}

}  // namespace

void RunWhileAnswering(HWND window, const std::function<void()>& work) {
  Event done;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    SetEvent(done.Get());
  });
  const BOOL wasDisabled = EnableWindow(window, FALSE);
  std::optional<int> quit;
  const HANDLE events[] = {done.Get()};
  while (MsgWaitForMultipleObjects(1, events, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    if (std::optional<int> asked = HandleMessages()) quit = asked;
  }
  worker.join();
  if (!wasDisabled) EnableWindow(window, TRUE);
  if (quit) PostQuitMessage(*quit);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace efx::ui
