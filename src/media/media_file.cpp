/*
 * Reads disk files through Win32 handles, whole or at an offset, and writes output files that
 * disappear again unless they are kept. Reading starts in OpenForReading, which gives
 * INVALID_HANDLE_VALUE both for a failed open and for something that is no disk file, so callers
 * test one value. An output file goes through opening, WriteAt or Append, then Keep; if it is
 * destroyed before Keep, it is closed and deleted.
 */
#include "media/media_file.h"

#include <algorithm>

#include "media/container_head.h"

namespace efx {
namespace {

// Disk files only: a device name (COM1, CON) would wait in the read for
// input that never comes. Opening one does not wait.
HANDLE OpenForReading(const std::string& path) {
  // Sharing for reading alone makes the open fail while another handle has the file open for
  // writing, and keeps writers out until this handle is closed.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) == FILE_TYPE_DISK) return file;
  CloseHandle(file);
  return INVALID_HANDLE_VALUE;
}

// A read in pieces, so that a stop request is seen between them: a large
// file on a slow share takes seconds. The bytes grow piece by piece too:
// filling hundreds of megabytes first takes a while of its own.
constexpr std::size_t kReadPieceBytes = 1 << 20;

bool ReadExactly(HANDLE file, std::size_t bytes, std::string& into, const std::stop_token& stop) {
  into.reserve(bytes);
  while (into.size() < bytes) {
    const std::size_t at = into.size();
    // The last piece is the remainder: 2621440 bytes are read as 1048576, 1048576 and 524288.
    const auto piece = static_cast<DWORD>(std::min(kReadPieceBytes, bytes - at));
    into.resize(at + piece);
    DWORD got = 0;
    // A short read counts as failure, as the file may have shrunk since it was measured. An empty
    // file never gets here and succeeds.
    if (stop.stop_requested() || !ReadFile(file, into.data() + at, piece, &got, nullptr) ||
        got != piece) {
      return false;
    }
  }
  return true;
}

}  // namespace

MediaKind SniffFile(const std::string& path) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return MediaKind::Other;
  std::string head(kSniffBytes, '\0');
  DWORD got = 0;
  BOOL read = ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &got, nullptr);
  CloseHandle(file);
  // Only the bytes read are judged; the zeros that fill head behind a shorter file are not its
  // content.
  return read ? SniffMedia(std::string_view(head).substr(0, got)) : MediaKind::Other;
}

bool ContainerFileWhole(const std::string& path, MediaKind kind) {
  InputFile file(path);
  return file.IsOpen() &&
         ContainerHeadWhole(kind, file.Size(), [&](std::uint64_t offset, std::size_t count) {
           return file.At(offset, count);
         });
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t maxBytes,
                                         std::stop_token stop) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> bytes;
  LARGE_INTEGER size{};
  // The size is checked before memory is reserved, so a file that is too large costs none.
  if (GetFileSizeEx(file, &size) && static_cast<std::uint64_t>(size.QuadPart) <= maxBytes) {
    bytes.emplace();
    // An empty file gives an empty string, not nothing; a broken read drops the part already read.
    if (!ReadExactly(file, static_cast<std::size_t>(size.QuadPart), *bytes, stop)) bytes.reset();
  }
  CloseHandle(file);
  return bytes;
}

InputFile::InputFile(const std::string& path) : handle_(OpenForReading(path)) {}

InputFile::~InputFile() {
  if (IsOpen()) CloseHandle(handle_);
}

std::uint64_t InputFile::Size() const {
  LARGE_INTEGER size{};
  return IsOpen() && GetFileSizeEx(handle_, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

// An empty result means a failed seek or read as well as an offset at or past the end.
std::string InputFile::At(std::uint64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD got = 0;
  if (!IsOpen() || !SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) ||
      !ReadFile(handle_, bytes.data(), static_cast<DWORD>(count), &got, nullptr)) {
    got = 0;
  }
  bytes.resize(got);
  return bytes;
}

// CREATE_ALWAYS empties a file that already stands at path, so its old content is lost even if
// Keep is never reached.
OutputFile::OutputFile(const std::string& path)
    : path_(path),
      handle_(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

OutputFile::~OutputFile() {
  if (!IsOpen()) return;
  CloseHandle(handle_);
  DeleteFileA(path_.c_str());
}

bool OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) && Append(bytes);
}

// Writes at the file pointer, which WriteAt moves too: after WriteAt(0, ...) the next Append goes
// right behind those bytes, not to the end of the file.
bool OutputFile::Append(std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool OutputFile::Keep() {
  BOOL closed = CloseHandle(handle_);
  // With the handle cleared the destructor does nothing, so it neither closes twice nor deletes
  // the kept file.
  handle_ = INVALID_HANDLE_VALUE;
  if (!closed) DeleteFileA(path_.c_str());
  return closed;
}

}  // namespace efx
