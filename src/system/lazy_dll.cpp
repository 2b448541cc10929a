#include "system/lazy_dll.h"

#include <string>

#include "model/app_error.h"

namespace efx {
namespace {

std::wstring SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text, length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

FARPROC LoadDllFunction(const wchar_t* dll, const char* name) {
  HMODULE module = LoadLibraryW(dll);
  FARPROC function = module ? GetProcAddress(module, name) : nullptr;
  if (!function) throw AppError(SystemErrorText(GetLastError()));
  return function;
}

}  // namespace efx
