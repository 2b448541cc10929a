/*
 * Moves bytes between a caller's buffer and a file handle that stays the caller's to close. Reads
 * carry their own offset and are bounded by the size taken at construction. Writes run on from the
 * handle's file pointer, while a patch goes back over bytes already written, which is why the sink
 * remembers where it started and how much it wrote.
 */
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
  // Subtracting only after the offset test keeps the sum from wrapping: with size_ 100 and offset
  // 90, a size of 20 exceeds the 10 left.
  if (offset > size_ || size > size_ - offset) return false;
  auto* bytes = static_cast<char*>(out);
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // The count is a DWORD, so a large request goes in pieces of at most 1 GiB: 2.5 GiB takes at
    // least three rounds.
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

FileSink::FileSink(HANDLE file) : file_(file), onDisk_(GetFileType(file) == FILE_TYPE_DISK) {
  LARGE_INTEGER zero{}, at{};
  if (onDisk_ && SetFilePointerEx(file, zero, &at, FILE_CURRENT)) {
    start_ = static_cast<std::uint64_t>(at.QuadPart);
  } else {
    // A pipe or console has no position to return to, so it can be written but not patched.
    onDisk_ = false;
  }
}

namespace {

// At the file pointer, or at *at where given (which then moves on).
void WriteAll(HANDLE file, const char* bytes, std::size_t size, std::uint64_t* at) {
  while (size > 0) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    OVERLAPPED place{};
    if (at) {
      place.Offset = static_cast<DWORD>(*at);
      place.OffsetHigh = static_cast<DWORD>(*at >> 32);
    }
    if (!WriteFile(file, bytes, want, &written, at ? &place : nullptr)) {
      throw IoError(GetLastError());
    }
    if (written == 0) throw IoError(ERROR_WRITE_FAULT);
    if (at) *at += written;
    bytes += written;
    size -= written;
  }
}

}  // namespace

bool FileSink::Write(const void* data, std::size_t size) {
  WriteAll(file_, static_cast<const char*>(data), size, nullptr);
  // Reached only when all bytes went out; a throw leaves the count as it was.
  written_ += size;
  return true;
}

// A write at an offset moves the file pointer there: it goes back to the end.
bool FileSink::Patch(std::uint64_t offset, const void* data, std::size_t size) {
  if (!onDisk_ || offset > written_ || size > written_ - offset) return false;
  std::uint64_t at = start_ + offset;
  WriteAll(file_, static_cast<const char*>(data), size, &at);
  LARGE_INTEGER end;
  // With start_ 100 and written_ 50, a patch at offset 10 writes from 110, then the pointer
  // returns to 150 for the next Write.
  end.QuadPart = static_cast<LONGLONG>(start_ + written_);
  if (!SetFilePointerEx(file_, end, nullptr, FILE_BEGIN)) throw IoError(GetLastError());
  return true;
}

void FileSink::Flush() {
  if (!FlushFileBuffers(file_)) throw IoError(GetLastError());
}

}  // namespace efx
