#pragma once
// A set file that fails part-way for real: a named pipe that gives its bytes
// and then breaks, so the next read fails with ERROR_BROKEN_PIPE. (Byte-range
// locks cannot make such a failure: Wine does not enforce them on reads.)
#include <windows.h>

#include <string>
#include <thread>
#include <utility>

namespace efx::test {

class BrokenPipeFile {
 public:
  BrokenPipeFile(const std::string& tag, std::string bytes)
      : name_("\\\\.\\pipe\\efx_" + tag + "_" + std::to_string(GetCurrentProcessId())),
        pipe_(CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                               65536, 65536, 0, nullptr)) {
    if (pipe_ != INVALID_HANDLE_VALUE)
      writer_ = std::thread(&BrokenPipeFile::Serve, this, std::move(bytes));
  }
  // A pipe nobody opened is opened and drained here, so the writer ends.
  ~BrokenPipeFile() {
    HANDLE late = CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (late != INVALID_HANDLE_VALUE) {
      char rest[4096];
      DWORD got = 0;
      while (ReadFile(late, rest, sizeof rest, &got, nullptr) && got > 0) {
      }
      CloseHandle(late);
    }
    if (writer_.joinable()) writer_.join();
  }
  BrokenPipeFile(const BrokenPipeFile&) = delete;
  BrokenPipeFile& operator=(const BrokenPipeFile&) = delete;

  bool Ready() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // The name to open, as a set-file name.
  const std::string& Name() const { return name_; }

 private:
  void Serve(const std::string& bytes) {
    ConnectNamedPipe(pipe_, nullptr);
    DWORD written = 0;
    WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FlushFileBuffers(pipe_);  // waits until the reader has every byte
    CloseHandle(pipe_);
  }

  std::string name_;
  HANDLE pipe_;
  std::thread writer_;
};

}  // namespace efx::test
