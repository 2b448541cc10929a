#include "startup/last_file_record.h"

#include <windows.h>

#include <array>
#include <optional>
#include <vector>

#include "setfile/set_file.h"
#include "model/start_dir.h"
#include "system/ansi_path.h"
#include "system/ansi_text.h"
#include "system/app_error.h"
#include "system/replace_file.h"

namespace efx {
namespace {

constexpr const char* kSection = "TEACHERFILE";
constexpr const char* kKey = "teachername";

std::optional<std::string> unopenedRecord;

std::string RecordPath() {
  return PathInFolder(StartDir, "teacher.ini");
}

// Run as root, Wine would rewrite a read-only file that Windows refuses.
bool IsReadOnlyFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string ReadValue(const char* path) {
  std::array<char, 1024> buffer{};
  DWORD length = GetPrivateProfileStringA(kSection, kKey, "", buffer.data(),
                                          static_cast<DWORD>(buffer.size()), path);
  return std::string(buffer.data(), length);
}

// A value or a list of names (section nullptr: the sections; key nullptr:
// the section's keys), whatever its length.
std::string ReadWhole(const char* section, const char* key, const char* path) {
  std::vector<char> buffer(4096);
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD length = GetPrivateProfileStringA(section, key, "", buffer.data(), size, path);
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

struct ProfileEntry {
  std::string section;
  std::string key;
  std::string value;
};

// Every key but ours, as the profile service reads them.
std::vector<ProfileEntry> OtherKeys(const char* path) {
  std::vector<ProfileEntry> entries;
  for (const std::string& section : Names(ReadWhole(nullptr, nullptr, path))) {
    for (const std::string& key : Names(ReadWhole(section.c_str(), nullptr, path))) {
      if (!IsOurKey(section, key)) {
        entries.push_back({section, key, ReadWhole(section.c_str(), key.c_str(), path)});
      }
    }
  }
  return entries;
}

// A cut rewrite (a full disk) can be reported as success: every other key
// must read as before, and ours as written.
bool Holds(const std::vector<ProfileEntry>& others, const char* path, const std::string& value) {
  for (const ProfileEntry& entry : others) {
    if (ReadWhole(entry.section.c_str(), entry.key.c_str(), path) != entry.value) return false;
  }
  return ReadValue(path) == AsReadBack(value);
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

// The record is replaced only by a whole file made beside it, so a failure
// leaves the old one byte for byte, and two programs quitting at once each
// put a whole file in place (the other one's copy refuses the rename for a
// moment). Its name is longer than any temporary one, so the new record is
// always made beside it.
bool WriteBeside(const std::string& path, const std::string& value) {
  // The keys are taken from the copy, so teacher.ini itself is open only while
  // it is copied and replaced: a second program quitting at once can rename.
  const auto fill = [&path, &value](const std::string& fresh) {
    if (!CopyExisting(path, fresh.c_str())) return false;
    const std::vector<ProfileEntry> others = OtherKeys(fresh.c_str());
    return SetKeyAndFlush(fresh.c_str(), value) && Holds(others, fresh.c_str(), value);
  };
  bool replaced = ReplaceFileWith(path, fill) == ReplaceOutcome::Replaced;
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  return replaced;
}

}  // namespace

std::string ReadLastFileRecord() {
  return ReadValue(RecordPath().c_str());
}

void WriteLastFileRecord() {
  const std::string path = RecordPath();
  if (IsReadOnlyFile(path) || !WriteBeside(path, unopenedRecord.value_or(SetFileName))) {
    throw AppError(AnsiToWide(path) + L" に書き込めません");
  }
}

void KeepUnopenedRecord(const std::string& name) {
  unopenedRecord = name;
}

void DropUnopenedRecord() {
  unopenedRecord.reset();
}

}  // namespace efx
