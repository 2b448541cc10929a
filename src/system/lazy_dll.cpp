/*
 * Finds functions in system DLLs at run time. LoadDllFunction gets its module from LoadSystemDll,
 * which turns to the full path when the loader rejects the search flag, and a failure in either
 * step becomes an AppError. The modules are not freed here, so the returned pointers stay usable.
 */
#include "system/lazy_dll.h"

#include <string>

#include "system/app_error.h"

namespace efx {
namespace {

std::wstring SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text, length);
  LocalFree(text);
  // System messages end in a line break, which would otherwise stay in the error text.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

HMODULE LoadSystemDllByPath(const wchar_t* dll) {
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // When the buffer is too small, the return value is the size needed and the folder is not
  // usable.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path = std::wstring(folder, length) + L"\\" + dll;
  // The DLL's own imports are then looked for in the system folder too.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadSystemDll(const wchar_t* dll) {
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Windows 7 without its loader update refuses the flag.
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) return LoadSystemDllByPath(dll);
  return module;
}

void SearchDllsInSystemFolderOnly() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  // Looked up by name, since a kernel32 without this export leaves the search order unchanged.
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

FARPROC LoadDllFunction(const wchar_t* dll, const char* name) {
  HMODULE module = LoadSystemDll(dll);
  FARPROC function = module ? GetProcAddress(module, name) : nullptr;
  if (!function) throw AppError(SystemErrorText(GetLastError()));
  return function;
}

}  // namespace efx
