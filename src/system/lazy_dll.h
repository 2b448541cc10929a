#pragma once
// A function of a DLL that is loaded on first use, so that start-up pays only
// for the DLLs the window itself needs.
#include <windows.h>

#include <mutex>
#include <utility>

namespace efx {

// DLLs come from the system folder only: a DLL of the same name beside the
// program (in the drill's folder, in a downloads folder) is never loaded.

// The DLL from the system folder; nullptr with the system's error when missing.
HMODULE LoadSystemDll(const wchar_t* dll);
// The same by the system folder's full path, where the loader does not know
// the flag that restricts its search (Windows 7 without its update).
HMODULE LoadSystemDllByPath(const wchar_t* dll);
// Makes the system folder the only place where this process's later loads
// of DLLs by name look, where Windows can (Windows 8, Windows 7 updated).
void SearchDllsInSystemFolderOnly();

// The exported function; throws AppError with the system's text when the DLL
// or the function is missing.
FARPROC LoadDllFunction(const wchar_t* dll, const char* name);

// Fn is the function's pointer type, e.g. decltype(&mciSendCommandA). Rows
// are applied side by side: the first call loads it once for all threads.
template <typename Fn>
class LazyDllFunction {
 public:
  LazyDllFunction(const wchar_t* dll, const char* name) : dll_(dll), name_(name) {}

  template <typename... Args>
  auto operator()(Args&&... args) {
    std::call_once(loaded_, [this] {
      function_ = reinterpret_cast<Fn>(reinterpret_cast<void*>(LoadDllFunction(dll_, name_)));
    });
    return function_(std::forward<Args>(args)...);
  }

 private:
  const wchar_t* dll_;
  const char* name_;
  std::once_flag loaded_;  // not set by a load that threw: the next call tries again
  Fn function_ = nullptr;
};

}  // namespace efx
