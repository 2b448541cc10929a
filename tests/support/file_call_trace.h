#pragma once
// A trace of the calls that make a file durable: FlushFileBuffers and
// MoveFileExW, as the program under test makes them through the test
// executable's import table. Each is passed on to the system unchanged.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace efx::test {

struct FileCall {
  std::string what;  // "flush" or "move"
  DWORD flags;       // MoveFileExW's flags
  DWORD indexLow;    // the file flushed, or the file moved, by its index
  DWORD indexHigh;
};

class FileCallTrace {
 public:
  FileCallTrace() {
    current_ = this;
    flush_ = Patch("FlushFileBuffers", reinterpret_cast<void*>(&TracedFlush));
    move_ = Patch("MoveFileExW", reinterpret_cast<void*>(&TracedMove));
  }
  ~FileCallTrace() {
    Patch("FlushFileBuffers", flush_);
    Patch("MoveFileExW", move_);
    current_ = nullptr;
  }
  FileCallTrace(const FileCallTrace&) = delete;
  FileCallTrace& operator=(const FileCallTrace&) = delete;

  bool Hooked() const { return flush_ != nullptr && move_ != nullptr; }
  const std::vector<FileCall>& Calls() const { return calls_; }

 private:
  using FlushFn = BOOL(WINAPI*)(HANDLE);
  using MoveFn = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);

  static void IndexOf(HANDLE file, FileCall& call) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
      call.indexLow = info.nFileIndexLow;
      call.indexHigh = info.nFileIndexHigh;
    }
  }

  static BOOL WINAPI TracedFlush(HANDLE file) {
    FileCall call{"flush", 0, 0, 0};
    IndexOf(file, call);
    current_->calls_.push_back(call);
    return reinterpret_cast<FlushFn>(current_->flush_)(file);
  }

  static BOOL WINAPI TracedMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
    FileCall call{"move", flags, 0, 0};
    HANDLE file = CreateFileW(from, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      IndexOf(file, call);
      CloseHandle(file);
    }
    current_->calls_.push_back(call);
    return reinterpret_cast<MoveFn>(current_->move_)(from, to, flags);
  }

  // Puts `hook` in the main module's import slot of kernel32's `function`;
  // returns what stood there, or nullptr when there is no such slot.
  static void* Patch(const char* function, void* hook) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    for (; module->Name != 0; ++module) {
      if (_stricmp(reinterpret_cast<char*>(base + module->Name), "kernel32.dll") != 0) continue;
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) != 0) continue;
        DWORD old = 0;
        VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
        void* was = reinterpret_cast<void*>(slots->u1.Function);
        slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook);
        VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
        return was;
      }
    }
    return nullptr;
  }

  static inline FileCallTrace* current_ = nullptr;
  std::vector<FileCall> calls_;
  void* flush_ = nullptr;
  void* move_ = nullptr;
};

}  // namespace efx::test
