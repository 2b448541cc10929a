#pragma once
// Long work done while the window goes on answering: painted, moved, closed,
// its messages handled, and walked away from with a cancel, the work going
// on alone on its own thread until it ends.
#include <windows.h>

#include <functional>
#include <memory>

#include "system/work_progress.h"

namespace efx::ui {

// Work started on a thread of its own. run must own everything it touches
// (what it captures, by value): once the wait walks away from it, it goes on
// alone and ends, or is ended with the process, with nobody waiting. With no
// thread to be had, run is run here, in the constructor.
class StartedWork {
 public:
  explicit StartedWork(std::function<void()> run);
  ~StartedWork();
  StartedWork(const StartedWork&) = delete;
  StartedWork& operator=(const StartedWork&) = delete;

  // Whether it ends within ms; the thread's messages wait meanwhile.
  bool EndsWithin(DWORD ms) const;
  // Set once it has ended.
  HANDLE Ended() const;
  // Once it has ended: throws what run threw.
  void ThrowFailure() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

enum class WaitEnd {
  Done,  // the work ended; what it threw has been thrown
  Left,  // walked away from: the work goes on alone, what it makes is not taken
};

// Handles this thread's messages until work has ended (work that ends within
// a moment is waited for as a handler's own). The window's direct
// children but `keep` are disabled meanwhile, the window itself not, so that
// its caption's close and Alt+F4 still reach it. After a moment a window over
// it says `doing`, with progress when given, and offers ｷｬﾝｾﾙ: it, Esc
// anywhere, or LeaveWait ends the wait at once (Left). What work threw is
// thrown here once it has ended; what this thread's side throws (no window
// could show the wait) leaves the work and is thrown. A quit asked for
// meanwhile leaves the work and is passed on.
WaitEnd WaitAnswering(HWND window, StartedWork& work, const wchar_t* doing,
                      WorkProgress* progress = nullptr, HWND keep = nullptr);

// Ends the wait going on as its cancel does (a close of the window asked for
// meanwhile); nothing when none is.
void LeaveWait();

}  // namespace efx::ui
