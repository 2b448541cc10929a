#include "system/replace_file.h"

#include <windows.h>

#include <cstdio>
#include <string_view>

#include "system/ansi_path.h"

namespace efx {
namespace {

constexpr std::size_t kMaxPathBytes = 259;
constexpr std::size_t kTempNameBytes = 9;  // "~XXXX.tmp"
// Scanners and preview panes hold a fresh file for a moment; a drill that
// plays it holds it far longer.
constexpr int kReplaceTries = 50;
constexpr DWORD kReplacePauseMs = 20;

std::string TempName(unsigned number) {
  char name[kTempNameBytes + 1];
  std::snprintf(name, sizeof name, "~%04x.tmp", number & 0xFFFFu);
  return name;
}

// Made with CREATE_NEW, so that it is ours; empty when none could be made.
std::string MakeTempFile(std::string_view folder) {
  const unsigned first = GetTickCount() + GetCurrentProcessId();
  for (unsigned n = 0; n <= 0xFFFFu; ++n) {
    std::string path = std::string(folder) + TempName(first + n);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

// Read-only or not: a copy takes its source's attributes.
void Remove(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
}

bool MoveOver(const std::string& from, const std::string& to) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    DWORD error = GetLastError();
    if (attempt == kReplaceTries ||
        (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
      return false;
    }
    Sleep(kReplacePauseMs);
  }
}

}  // namespace

bool MayReplaceFile(const std::string& path) {
  constexpr DWORD kUnwritable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & kUnwritable) == 0;
}

ReplaceOutcome ReplaceFileWith(const std::string& target, const FillFile& fill) {
  const std::string_view folder = FolderPart(target);
  if (folder.size() + kTempNameBytes > kMaxPathBytes) {
    return fill(target) ? ReplaceOutcome::Replaced : ReplaceOutcome::NotFilled;
  }
  const std::string temp = MakeTempFile(folder);
  if (temp.empty()) return ReplaceOutcome::NotFilled;
  ReplaceOutcome outcome = ReplaceOutcome::NotFilled;
  try {
    if (fill(temp)) {
      outcome = MoveOver(temp, target) ? ReplaceOutcome::Replaced : ReplaceOutcome::Refused;
    }
  } catch (...) {
    Remove(temp);
    throw;
  }
  if (outcome != ReplaceOutcome::Replaced) Remove(temp);
  return outcome;
}

}  // namespace efx
