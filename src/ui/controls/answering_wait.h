#pragma once
// Long work done while the window goes on answering: painted, moved, its
// messages handled, though nothing in it can be pressed meanwhile.
#include <windows.h>

#include <functional>

namespace efx::ui {

// Runs work on a thread of its own and handles this thread's messages until
// it ends, window disabled so that no handler of it runs meanwhile. What work
// throws is thrown here. A quit asked for meanwhile is passed on.
void RunWhileAnswering(HWND window, const std::function<void()>& work);

}  // namespace efx::ui
