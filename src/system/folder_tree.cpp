#include "system/folder_tree.h"

#include <windows.h>

#include <cstdio>
#include <utility>

#include "system/ansi_path.h"
#include "system/wide_path.h"

namespace efx {

void RemoveFolderTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(PathInFolder(folder, "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = PathInFolder(folder, name);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolderTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

bool MakeFolderPath(const std::string& folder) {
  const auto isFolder = [](const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  std::string path(folder);
  while (EndsInBackslash(path) && path.size() > 3) path.pop_back();
  if (isFolder(path)) return true;
  const std::string_view parent = FolderPart(path);
  if (!parent.empty() && parent.size() < path.size()) MakeFolderPath(std::string(parent));
  CreateDirectoryA(path.c_str(), nullptr);
  return isFolder(path);
}

std::optional<TemporaryFolder> TemporaryFolder::Make() {
  wchar_t temp[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  const std::optional<std::string> base = SpelledAnsiPath(temp);
  if (!base) return std::nullopt;
  const unsigned first = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (unsigned n = 0; n < 1000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "efx%08x", first + n);
    const std::string path = PathInFolder(*base, name);
    if (CreateDirectoryA(path.c_str(), nullptr)) return TemporaryFolder(path + "\\");
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return std::nullopt;
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) RemoveFolderTree(path_);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TemporaryFolder::~TemporaryFolder() {
  if (!path_.empty()) RemoveFolderTree(path_);
}

}  // namespace efx
