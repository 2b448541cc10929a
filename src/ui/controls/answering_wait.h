#pragma once
// Long work done while the window goes on answering: painted, moved, its
// messages handled, though nothing in it can be pressed meanwhile.
#include <windows.h>

#include <functional>

#include "system/work_progress.h"

namespace efx::ui {

// Runs work on a thread of its own and handles this thread's messages until
// it ends, window disabled so that no handler of it runs meanwhile; with no
// thread to be had, runs it here. What work throws is thrown here, as is,
// once work has ended, what this thread's side throws. A quit asked for
// meanwhile is passed on.
void RunWhileAnswering(HWND window, const std::function<void()>& work);

// The same, with a window over it that says what is being done, shows
// progress as work counts it, and offers a cancel that sets its flag; work
// is waited for after a cancel too. A window that cannot show progress
// cancels the work.
void RunWithProgress(HWND window, const wchar_t* doing, WorkProgress& progress,
                     const std::function<void()>& work);

}  // namespace efx::ui
