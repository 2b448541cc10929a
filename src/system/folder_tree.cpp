// rand_s: the system's random numbers, with no DLL added to start-up.
#define _CRT_RAND_S
#include <stdlib.h>

#include "system/folder_tree.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "system/ansi_path.h"
#include "system/ansi_text.h"
#include "system/wide_path.h"

namespace efx {
namespace {

// The link itself is opened, never what it leads to.
constexpr DWORD kNoFollow = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

DWORD AttributesOf(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)
             ? tag.FileAttributes
             : INVALID_FILE_ATTRIBUTES;
}

bool IsPlainFolder(HANDLE handle) {
  const DWORD attributes = AttributesOf(handle);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !IsLink(attributes);
}

bool MarkForRemoval(HANDLE handle) {
  FILE_DISPOSITION_INFO remove{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove);
}

// Only a handle that is the link itself is told to go. Wine opens what its
// Unix links lead to even when asked not to, and removes that: there the
// link stays.
void RemoveLink(const std::wstring& path) {
  HANDLE link = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                            OPEN_EXISTING, kNoFollow, nullptr);
  if (link == INVALID_HANDLE_VALUE) return;
  if (IsLink(AttributesOf(link))) MarkForRemoval(link);
  CloseHandle(link);
}

struct Entry {
  std::wstring wideName;
  DWORD attributes;
  std::uint64_t id;  // the file's identity on its volume
};

// The path Windows holds for the handle: under Wine, where a Unix link to a
// file is listed and opened as a plain file, the file it leads to.
std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, path.data(), MAX_PATH, FILE_NAME_NORMALIZED);
  if (length >= MAX_PATH) {
    path.resize(length);
    length = GetFinalPathNameByHandleW(handle, path.data(), length, FILE_NAME_NORMALIZED);
  }
  path.resize(length < path.size() ? length : 0);
  return path;
}

// The handle is on the very file the folder's listing showed: that one, by
// its identity, a plain file, and in that folder by that name, not a file a
// link leads to.
bool IsListedFile(HANDLE file, const std::wstring& folderPath, const Entry& entry) {
  BY_HANDLE_FILE_INFORMATION info{};
  const DWORD attributes = AttributesOf(file);
  if (!GetFileInformationByHandle(file, &info) || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      (std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow) != entry.id) {
    return false;
  }
  const std::wstring expected = folderPath + L"\\" + entry.wideName;
  const std::wstring found = FinalPathOf(file);
  return !folderPath.empty() &&
         CompareStringOrdinal(found.data(), static_cast<int>(found.size()), expected.data(),
                              static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

// Removed through a handle on what the listing showed, never by its name
// alone: a read-only one is made writable through that handle too.
void RemoveFile(const std::wstring& path, const std::wstring& folderPath, const Entry& entry) {
  HANDLE file = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                            kShareAll, nullptr, OPEN_EXISTING, kNoFollow, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FILE_BASIC_INFO basic{};
  if (IsListedFile(file, folderPath, entry) &&
      GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) {
      basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
      if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    }
    MarkForRemoval(file);
  }
  CloseHandle(file);
}

// The folder's entries, read through the handle on it: under Wine a search
// by its path is refused while the folder is open for removal. Names are
// taken as they are, whatever the ANSI code page spells (a pack's file).
std::vector<Entry> EntriesOf(HANDLE folder) {
  std::vector<Entry> entries;
  alignas(8) char buffer[16384];
  for (auto kind = FileIdBothDirectoryRestartInfo;
       GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer);
       kind = FileIdBothDirectoryInfo) {
    for (std::size_t offset = 0;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
      std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        entries.push_back({std::move(name), info->FileAttributes,
                           static_cast<std::uint64_t>(info->FileId.QuadPart)});
      }
      if (info->NextEntryOffset == 0) break;
      offset += info->NextEntryOffset;
    }
  }
  return entries;
}

void RemovePlainFolder(const std::wstring& path);

// What the folder's listing calls a link is never entered.
void RemoveContents(HANDLE held, const std::wstring& folder) {
  const std::wstring heldPath = FinalPathOf(held);
  for (const Entry& entry : EntriesOf(held)) {
    const std::wstring path =
        folder + (folder.empty() || folder.back() == L'\\' ? L"" : L"\\") + entry.wideName;
    if (IsLink(entry.attributes)) {
      RemoveLink(path);
    } else if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemovePlainFolder(path);
    } else {
      RemoveFile(path, heldPath, entry);
    }
  }
}

// Held without FILE_SHARE_DELETE while it is emptied, so that it cannot be
// swapped for a link meanwhile.
void RemovePlainFolder(const std::wstring& path) {
  HANDLE held =
      CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, kNoFollow, nullptr);
  if (held == INVALID_HANDLE_VALUE) return;
  const bool plain = IsPlainFolder(held);
  if (plain) RemoveContents(held, path);
  CloseHandle(held);
  if (plain) RemoveDirectoryW(path.c_str());
}

// Without its "\": a handle is opened on the folder itself.
std::string Bare(const std::string& folder) {
  std::string path(folder);
  while (EndsInBackslash(path) && path.size() > 3) path.pop_back();
  return path;
}

// 8 characters of 5 bits each.
std::optional<std::string> RandomName() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  unsigned int high = 0;
  unsigned int low = 0;
  if (rand_s(&high) != 0 || rand_s(&low) != 0) return std::nullopt;
  unsigned long long bits = static_cast<unsigned long long>(high) << 32 | low;
  std::string name(8, '0');
  for (char& c : name) {
    c = kDigits[bits & 31];
    bits >>= 5;
  }
  return name;
}

}  // namespace

void RemoveFolderTree(const std::string& given) {
  const std::string folder = Bare(given);
  if (IsLink(GetFileAttributesA(folder.c_str()))) {
    RemoveLink(AnsiToWide(folder));
  } else {
    RemovePlainFolder(AnsiToWide(folder));
  }
}

bool MakeFolderPath(const std::string& folder) {
  const auto isFolder = [](const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  const std::string path = Bare(folder);
  if (isFolder(path)) return true;
  const std::string_view parent = FolderPart(path);
  if (!parent.empty() && parent.size() < path.size()) MakeFolderPath(std::string(parent));
  CreateDirectoryA(path.c_str(), nullptr);
  return isFolder(path);
}

FolderHold::FolderHold(const std::string& given) {
  const std::string folder = Bare(given);
  if (IsLink(GetFileAttributesA(folder.c_str()))) return;
  handle_ =
      CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, kNoFollow, nullptr);
  if (handle_ != INVALID_HANDLE_VALUE && !IsPlainFolder(handle_)) {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
}

FolderHold::FolderHold(FolderHold&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

FolderHold& FolderHold::operator=(FolderHold&& other) noexcept {
  if (this != &other) {
    if (IsHeld()) CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
  }
  return *this;
}

FolderHold::~FolderHold() {
  if (IsHeld()) CloseHandle(handle_);
}

// The removal holds the folder itself, with the right to remove it, for its
// whole length: nobody can take a hold on it meanwhile, nor hold one already.
bool RemoveUnheldFolder(const std::string& given) {
  const std::string folder = Bare(given);
  if (IsLink(GetFileAttributesA(folder.c_str()))) {
    RemoveLink(AnsiToWide(folder));
    return true;
  }
  HANDLE whole =
      CreateFileA(folder.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, kNoFollow, nullptr);
  if (whole == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_SHARING_VIOLATION;
  if (IsPlainFolder(whole)) {
    RemoveContents(whole, AnsiToWide(folder));
    MarkForRemoval(whole);
  }
  CloseHandle(whole);
  return true;
}

std::string MakeUnguessableFolder(const std::string& base, const char* prefix, FolderHold& hold) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::optional<std::string> name = RandomName();
    if (!name) return {};
    const std::string path = PathInFolder(base, prefix + *name);
    if (!CreateDirectoryA(path.c_str(), nullptr)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return {};
    }
    FolderHold held(path);
    if (held.IsHeld()) {
      hold = std::move(held);
      return path + "\\";
    }
  }
  return {};
}

std::optional<TemporaryFolder> TemporaryFolder::Make() {
  wchar_t temp[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  const std::optional<std::string> base = SpelledAnsiPath(temp);
  if (!base) return std::nullopt;
  FolderHold hold;
  const std::string path = MakeUnguessableFolder(*base, "efx", hold);
  if (path.empty()) return std::nullopt;
  return TemporaryFolder(path, std::move(hold));
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), hold_(std::move(other.hold_)) {}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::exchange(other.path_, {});
    hold_ = std::move(other.hold_);
  }
  return *this;
}

TemporaryFolder::~TemporaryFolder() {
  Remove();
}

void TemporaryFolder::Remove() {
  hold_ = FolderHold();
  if (!path_.empty()) RemoveUnheldFolder(path_);
}

}  // namespace efx
