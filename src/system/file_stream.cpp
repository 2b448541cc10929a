#include "system/file_stream.h"

#include <algorithm>

#include "system/app_error.h"

namespace efx {

FileSource::FileSource(HANDLE file) : file_(file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) throw IoError(GetLastError());
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

// The offset goes with each read, so that no file pointer is shared.
bool FileSource::ReadAt(std::uint64_t offset, void* out, std::size_t size) {
  if (offset > size_ || size > size_ - offset) return false;
  auto* bytes = static_cast<char*>(out);
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file_, bytes, want, &got, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) return false;
      throw IoError(error);
    }
    if (got == 0) return false;  // the file shrank
    bytesRead_ += got;
    bytes += got;
    offset += got;
    size -= got;
  }
  return true;
}

bool FileSink::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file_, bytes, want, &written, nullptr)) throw IoError(GetLastError());
    if (written == 0) throw IoError(ERROR_WRITE_FAULT);
    bytes += written;
    size -= written;
  }
  return true;
}

void FileSink::Flush() {
  if (!FlushFileBuffers(file_)) throw IoError(GetLastError());
}

}  // namespace efx
