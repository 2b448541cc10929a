#include "startup/last_file_record.h"

#include <windows.h>

#include <array>
#include <vector>

#include "model/ansi_text.h"
#include "model/app_error.h"
#include "model/set_file.h"
#include "startup/startup.h"

namespace efx {
namespace {

constexpr const char* kSection = "TEACHERFILE";
constexpr const char* kKey = "teachername";
// A second program quitting at the same moment holds the record open for as
// long as it copies or reads it.
constexpr int kReplaceTries = 50;
constexpr DWORD kReplacePauseMs = 20;

std::string RecordPath() {
  return StartDir + "teacher.ini";
}

// Run as root, Wine would rewrite a read-only file that Windows refuses.
bool IsReadOnlyFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string ReadValue(const std::string& path) {
  std::array<char, 1024> buffer{};
  DWORD length = GetPrivateProfileStringA(kSection, kKey, "", buffer.data(),
                                          static_cast<DWORD>(buffer.size()), path.c_str());
  return std::string(buffer.data(), length);
}

// A value or a list of names (section nullptr: the sections; key nullptr:
// the section's keys), whatever its length.
std::string ReadWhole(const char* section, const char* key, const std::string& path) {
  std::vector<char> buffer(4096);
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD length = GetPrivateProfileStringA(section, key, "", buffer.data(), size, path.c_str());
    if (length + 2 < size) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

// The names of a zero-separated list.
std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size(); at += names.back().size() + 1) {
    names.emplace_back(list.c_str() + at);
  }
  return names;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// What the profile service gives back for a written value: surrounding blanks
// go, then one pair of equal quotes around what is left. Blanks and quotes are
// single-byte and never the trail byte of a double-byte character.
std::string AsReadBack(const std::string& value) {
  std::size_t first = 0;
  std::size_t end = value.size();
  while (first < end && IsBlank(value[first])) ++first;
  while (end > first && IsBlank(value[end - 1])) --end;
  if (end - first >= 2 && (value[first] == '"' || value[first] == '\'') &&
      value[end - 1] == value[first]) {
    ++first;
    --end;
  }
  return value.substr(first, end - first);
}

bool IsOurKey(const std::string& section, const std::string& key) {
  return lstrcmpiA(section.c_str(), kSection) == 0 && lstrcmpiA(key.c_str(), kKey) == 0;
}

// A cut rewrite (a full disk) can be reported as success: every key of the
// old record must read the same in the new one, and ours as written.
bool HoldsOldKeysAndValue(const std::string& old, const std::string& fresh,
                          const std::string& value) {
  for (const std::string& section : Names(ReadWhole(nullptr, nullptr, old))) {
    for (const std::string& key : Names(ReadWhole(section.c_str(), nullptr, old))) {
      if (!IsOurKey(section, key) && ReadWhole(section.c_str(), key.c_str(), old) !=
                                         ReadWhole(section.c_str(), key.c_str(), fresh)) {
        return false;
      }
    }
  }
  return ReadValue(fresh) == AsReadBack(value);
}

bool CopyExisting(const std::string& path, const char* copy) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  return CopyFileA(path.c_str(), copy, FALSE) != 0;
}

// The profile service keeps files in a cache: written out and dropped, even
// after a failure, so that nothing writes the file again once it is gone (the
// outcome of the drop says nothing: Wine reports failure); then flushed.
bool SetKeyAndFlush(const char* path, const std::string& value) {
  bool written = WritePrivateProfileStringA(kSection, kKey, value.c_str(), path) != 0;
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);
  if (!written) return false;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool flushed = FlushFileBuffers(file) != 0;
  CloseHandle(file);
  return flushed;
}

bool Replace(const char* fresh, const std::string& path) {
  for (int attempt = 0; attempt < kReplaceTries; ++attempt) {
    if (MoveFileExA(fresh, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
    Sleep(kReplacePauseMs);
  }
  return false;
}

// The record is replaced only by a whole file made beside it, so a failure
// leaves the old one byte for byte, and two programs quitting at once each
// put a whole file in place.
bool WriteBeside(const std::string& path, const std::string& value) {
  char fresh[MAX_PATH];
  if (GetTempFileNameA(StartDir.c_str(), "efx", 0, fresh) == 0) return false;
  bool replaced = CopyExisting(path, fresh) && SetKeyAndFlush(fresh, value) &&
                  HoldsOldKeysAndValue(path, fresh, value) && Replace(fresh, path);
  if (!replaced) DeleteFileA(fresh);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  return replaced;
}

}  // namespace

std::string ReadLastFileRecord() {
  return ReadValue(RecordPath());
}

void WriteLastFileRecord() {
  const std::string path = RecordPath();
  if (IsReadOnlyFile(path) || !WriteBeside(path, SetFileName)) {
    throw AppError(AnsiToWide(path) + L" に書き込めません");
  }
}

}  // namespace efx
