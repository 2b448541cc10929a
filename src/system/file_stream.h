#pragma once
// A file, through a handle its owner opened and closes, as the zip
// container's source or sink. A failing ReadFile or WriteFile throws IoError,
// as every read and write error after an open does.
#include <windows.h>

#include <cstdint>

#include "archive/byte_stream.h"

namespace efx {

// Reads at offsets (the handle needs GENERIC_READ, no FILE_FLAG_OVERLAPPED);
// the size is taken once, when made.
class FileSource : public ByteSource {
 public:
  explicit FileSource(HANDLE file);
  std::uint64_t Size() const override { return size_; }
  // False past the end; a read error throws.
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override;
  // Every byte read so far, for the benchmarks.
  std::uint64_t BytesRead() const { return bytesRead_; }

 private:
  HANDLE file_;
  std::uint64_t size_ = 0;
  std::uint64_t bytesRead_ = 0;
};

// Writes at the handle's file pointer (GENERIC_WRITE): into the temporary
// file ReplaceFileWith gives its fill. Flush before the handle is closed.
class FileSink : public ByteSink {
 public:
  explicit FileSink(HANDLE file);
  // A write error throws.
  bool Write(const void* data, std::size_t size) override;
  bool CanPatch() const override { return onDisk_; }
  // Writes at offset and comes back to the end; an error throws.
  bool Patch(std::uint64_t offset, const void* data, std::size_t size) override;
  // Written through to the disk, so that a replace after it cannot leave an
  // empty file; an error throws.
  void Flush();

 private:
  HANDLE file_;
  bool onDisk_;
  std::uint64_t start_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace efx
