#pragma once
// Reading and writing the media files that applying a set turns into what the
// drill program reads.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "media/media_kind.h"

namespace efx {

// Other when the file cannot be read or is no disk file.
MediaKind SniffFile(const std::string& path);

// Whether the file's container opens whole (see ContainerHeadWhole); false
// when it cannot be read.
bool ContainerFileWhole(const std::string& path, MediaKind kind);

// Nothing when the file cannot be read whole, is no disk file, is larger
// than maxBytes or stop is requested while it is read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t maxBytes,
                                         std::stop_token stop = {});

// A disk file read at any offset.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  // 0 when it cannot be told.
  std::uint64_t Size() const;
  // Up to count bytes at offset; fewer at the file's end or on a read error.
  std::string At(std::uint64_t offset, std::size_t count);

 private:
  HANDLE handle_;
};

// A file written from scratch at a given path, removed again unless kept.
// Others may delete it while it is open (a caller that gave up on its
// writer): it then goes when the writer closes it, at the latest when the
// process ends.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool WriteAt(std::uint64_t offset, std::string_view bytes);
  bool Append(std::string_view bytes);
  // Closes the file and keeps it; false when it could not be closed.
  bool Keep();

 private:
  std::string path_;
  HANDLE handle_;
};

}  // namespace efx
