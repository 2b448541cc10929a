#include "system/replace_file.h"

#include <cstdio>
#include <mutex>
#include <set>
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

std::wstring TempName(unsigned number) {
  wchar_t name[kTempNameBytes + 1];
  std::swprintf(name, kTempNameBytes + 1, L"~%04x.tmp", number & 0xFFFFu);
  return name;
}

std::wstring Widened(const std::string& ansi) {
  const int size = static_cast<int>(ansi.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), length);
  return wide;
}

// The full path in the form that no length limit applies to: "\\?\C:\..." or
// "\\?\UNC\server\share\..."; empty when it has no full form.
std::wstring LongForm(const std::string& path) {
  const std::wstring wide = Widened(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (wide.empty() || needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

struct TempFile {
  std::wstring path;  // long form
  std::wstring name;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

// Made with CREATE_NEW, so that it is ours, and left open; no handle when
// none could be made.
TempFile MakeTempFile(const std::wstring& folder) {
  const unsigned first = GetTickCount() + GetCurrentProcessId();
  for (unsigned n = 0; n <= 0xFFFFu; ++n) {
    TempFile temp{{}, TempName(first + n)};
    temp.path = folder + temp.name;
    // Deletable while open: a save walked away from may still be writing it.
    temp.handle = CreateFileW(temp.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temp.handle != INVALID_HANDLE_VALUE) return temp;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

// Read-only or not: a copy takes its source's attributes.
void Remove(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
}

bool MoveOver(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = GetLastError();
    if (attempt == kReplaceTries ||
        (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
      return false;
    }
    Sleep(kReplacePauseMs);
  }
}

// The prepared files not yet committed or removed.
std::mutex preparedMutex;
std::set<std::wstring>& Prepared() {
  static auto* prepared = new std::set<std::wstring>();  // used until the process ends
  return *prepared;
}

// Whether the temporary file was still listed: one that DiscardPreparedFiles
// took meanwhile is no longer ours to move.
bool Unlist(const std::wstring& temp) {
  std::lock_guard lock(preparedMutex);
  return Prepared().erase(temp) > 0;
}

// fill gets the open temporary file; it may close it and write it by name.
// Listed while it is filled, so that it goes with the process's other
// prepared files.
ReplaceOutcome Replace(const std::wstring& target, const std::function<bool(TempFile&)>& fill) {
  const std::size_t cut = target.rfind(L'\\');
  if (cut == std::wstring::npos) return ReplaceOutcome::NotFilled;
  TempFile temp = MakeTempFile(target.substr(0, cut + 1));
  if (temp.handle == INVALID_HANDLE_VALUE) return ReplaceOutcome::NotFilled;
  {
    std::lock_guard lock(preparedMutex);
    Prepared().insert(temp.path);
  }
  bool filled = false;
  try {
    filled = fill(temp);
  } catch (...) {
    if (temp.handle != INVALID_HANDLE_VALUE) CloseHandle(temp.handle);
    Unlist(temp.path);
    Remove(temp.path);
    throw;
  }
  if (temp.handle != INVALID_HANDLE_VALUE) CloseHandle(temp.handle);
  filled = Unlist(temp.path) && filled;
  const ReplaceOutcome outcome =
      !filled ? ReplaceOutcome::NotFilled
              : (MoveOver(temp.path, target) ? ReplaceOutcome::Replaced : ReplaceOutcome::Refused);
  if (outcome != ReplaceOutcome::Replaced) Remove(temp.path);
  return outcome;
}

}  // namespace

PreparedFile& PreparedFile::operator=(PreparedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    temp_ = std::exchange(other.temp_, {});
    target_ = std::exchange(other.target_, {});
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

bool PreparedFile::Commit() {
  if (!Ready()) return false;
  const bool moved = MoveOver(temp_, target_);
  if (moved) {
    std::lock_guard lock(preparedMutex);
    Prepared().erase(temp_);
    temp_.clear();
  } else {
    Discard();
  }
  return moved;
}

void PreparedFile::Discard() noexcept {
  if (!Ready()) return;
  std::lock_guard lock(preparedMutex);
  if (Prepared().erase(temp_) > 0) Remove(temp_);
  temp_.clear();
}

PreparedFile PrepareFileWith(const std::string& target, const FillFile& fill) {
  PreparedFile prepared;
  const std::string_view folder = FolderPart(target);
  const std::wstring longTarget = LongForm(target);
  const std::size_t cut = longTarget.rfind(L'\\');
  if (folder.size() + kTempNameBytes > kMaxPathBytes || cut == std::wstring::npos) {
    return prepared;
  }
  TempFile temp = MakeTempFile(longTarget.substr(0, cut + 1));
  if (temp.handle == INVALID_HANDLE_VALUE) return prepared;
  CloseHandle(temp.handle);
  {
    std::lock_guard lock(preparedMutex);
    Prepared().insert(temp.path);
  }
  prepared.temp_ = temp.path;
  prepared.target_ = longTarget;
  // The name is ASCII: the folder's spelling is the target's own.
  prepared.path_ = std::string(folder) + std::string(temp.name.begin(), temp.name.end());
  if (!fill(prepared.path_)) prepared.Discard();
  return prepared;
}

// Called as a process ends on a fault too: a thread that faulted while it
// held the list keeps it.
void DiscardPreparedFiles() noexcept {
  std::unique_lock lock(preparedMutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (const std::wstring& temp : Prepared()) Remove(temp);
  Prepared().clear();
}

bool MayReplaceFile(const std::string& path) {
  constexpr DWORD kUnwritable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & kUnwritable) == 0;
}

ReplaceOutcome ReplaceFileWith(const std::string& target, const FillFile& fill) {
  PreparedFile prepared = PrepareFileWith(target, fill);
  if (!prepared.Ready()) return ReplaceOutcome::NotFilled;
  return prepared.Commit() ? ReplaceOutcome::Replaced : ReplaceOutcome::Refused;
}

ReplaceOutcome ReplaceFileThrough(const std::string& target, const FillHandle& fill) {
  return Replace(LongForm(target), [&](TempFile& temp) { return fill(temp.handle); });
}

}  // namespace efx
