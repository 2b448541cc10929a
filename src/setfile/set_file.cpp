// Set file room: loading and saving the set file on disk, through Win32 file access.
#include "setfile/set_file.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "setfile/set_file_codec.h"
#include "setfile/set_file_encoding.h"
#include "setfile/unicode_set_file.h"
#include "system/file_handle.h"
#include "system/app_error.h"
#include "system/replace_file.h"
#include "system/timed_open.h"

namespace efx {

std::string SetFileName;

namespace {

// A longer name is never cut: a cut one could name a different file.
constexpr std::size_t kMaxNameBytes = 259;
constexpr DWORD kReadChunk = 64 * 1024;

// Lines after the last one the reader wants are never read.
SetFileText ReadTable(HANDLE file, SetTableArray& table) {
  SetFileTableReader reader(table);
  std::vector<char> buffer(kReadChunk);
  DWORD got = 0;
  do {
    if (!ReadFile(file, buffer.data(), kReadChunk, &got, nullptr)) throw IoError(GetLastError());
  } while (got > 0 && reader.Feed({buffer.data(), got}));
  reader.Finish();
  return reader.Text();
}

void WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      throw IoError(GetLastError());
    }
    bytes.remove_prefix(written);
  }
}

// Written through to the disk: a crash right after the rename must not leave
// an empty file where the old one stood.
void WriteAndFlush(HANDLE file, std::string_view bytes) {
  WriteAll(file, bytes);
  if (!FlushFileBuffers(file)) throw IoError(GetLastError());
}

// Returns false if the file cannot be opened; a write error throws.
bool WriteWhole(const std::string& path, std::string_view bytes) {
  FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return false;
  WriteAndFlush(file.Get(), bytes);
  return true;
}

// The target is replaced only by a whole file written beside it, so a failure
// leaves the old one as it was. A reader that shares writing but not deleting
// blocks only the rename: the target is then written in place, once the
// temporary file, written whole, proved that the new content fits and its
// deletion gave that room back.
bool WriteThenReplace(const std::string& path, std::string_view bytes) {
  const auto fill = [bytes](HANDLE file) {
    WriteAndFlush(file, bytes);
    return true;
  };
  switch (ReplaceFileThrough(path, fill)) {
    case ReplaceOutcome::Replaced:
      return true;
    case ReplaceOutcome::Refused:
      return WriteWhole(path, bytes);
    case ReplaceOutcome::NotFilled:
      break;
  }
  return false;
}

// The null device reads as an empty file; the system's own device-name rules
// say which names are it.
bool IsNullDevice(const std::string& name) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH && lstrcmpiA(full, "\\\\.\\NUL") == 0;
}

// A serial port or the console would wait for input that never comes.
bool ReadsAsAFile(HANDLE file, const std::string& name) {
  switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
      return true;
    case FILE_TYPE_CHAR:
      return IsNullDevice(name);
    default:
      return false;
  }
}

// Opens the file named by SetFileName with `open` and reads it into SetTable.
SetFileOpen Load(const std::function<HANDLE(const std::string&)>& open) {
  SetFileRead read = ReadSetFileNamed(SetFileName, open);
  if (read.opened != SetFileOpen::Read) {
    SetFileName = kNoFile;
    SetLastError(read.error);
    return read.opened;
  }
  SetTable = *read.table;
  LoadedSetFileText = read.text;
  CurrentSet = 1;
  return SetFileOpen::Read;
}

}  // namespace

SetFileRead ReadSetFileNamed(const std::string& name,
                             const std::function<HANDLE(const std::string&)>& open) {
  SetFileRead read;
  if (name.size() > kMaxNameBytes) {
    read.error = ERROR_FILENAME_EXCED_RANGE;
    return read;
  }
  FileHandle file(open(name));
  if (!file.IsOpen()) {
    read.error = GetLastError();
    if (read.error == ERROR_TIMEOUT) read.opened = SetFileOpen::TimedOut;
    return read;
  }
  if (!ReadsAsAFile(file.Get(), name)) return read;
  // A read error part-way must leave the real table untouched.
  read.table = std::make_unique<SetTableArray>();
  read.text = ReadTable(file.Get(), *read.table);
  read.opened = SetFileOpen::Read;
  return read;
}

HANDLE OpenSetFile(const std::string& name) {
  return CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

void SetFileTableReader::Finish() {
  decoder_.Finish();
  if (decoder_.Encoding() != SetFileEncoding::Ansi) StoreUnicodeLines(decoder_.Lines(), table_);
}

bool LoadSetFile() {
  return Load(OpenSetFile) == SetFileOpen::Read;
}

SetFileOpen LoadSetFileWithin(std::chrono::milliseconds openLimit) {
  return Load([openLimit](const std::string& name) {
    return OpenExistingWithin(name, GENERIC_READ, FILE_SHARE_READ, openLimit);
  });
}

void SaveSetFile(const std::string& path) {
  SetFileName = path;
  const SetFileText text = SavedText(SetTable, LoadedSetFileText);
  if (path.size() > kMaxNameBytes || !MayReplaceFile(path) ||
      !WriteThenReplace(path, EncodeTable(SetTable, text))) {
    SetFileName = kSaveFailed;
    return;
  }
  LoadedSetFileText = text;
}

}  // namespace efx
