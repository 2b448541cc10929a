#include "model/set_loading.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "model/effect_set.h"
#include "model/field_file.h"
#include "model/pack_open.h"
#include "model/set_file.h"
#include "system/file_handle.h"
#include "system/ansi_path.h"
#include "system/timed_open.h"
#include "system/wide_path.h"

namespace efx {
namespace {

constexpr std::size_t kMaxNameBytes = 259;
constexpr wchar_t kPacksFolder[] = L"efxtune\\packs";

// A pack is read at offsets: only a file on a disk will do.
HANDLE OpenPack(const std::string& name, std::optional<std::chrono::milliseconds> limit) {
  if (name.size() > kMaxNameBytes) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE file = limit ? OpenExistingWithin(name, GENERIC_READ, FILE_SHARE_READ, *limit)
                      : CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

LoadOutcome OutcomeOf(PackRefusal refusal) {
  switch (refusal) {
    case PackRefusal::None:
      return LoadOutcome::Loaded;
    case PackRefusal::NoSetFile:
      return LoadOutcome::NoSetFileInPack;
    case PackRefusal::SeveralSetFiles:
      return LoadOutcome::SeveralSetFilesInPack;
    case PackRefusal::Damaged:
      break;
  }
  return LoadOutcome::DamagedPack;
}

// Unpacks into folder and takes the pack's table; the folder is the caller's
// to remove on a refusal.
LoadOutcome UnpackInto(const std::string& folder, std::optional<int> onlySet,
                       std::optional<std::chrono::milliseconds> limit) {
  FileHandle pack(OpenPack(SetFileName, limit));
  if (!pack.IsOpen()) {
    const bool timedOut = GetLastError() == ERROR_TIMEOUT;
    SetFileName = kNoFile;
    return timedOut ? LoadOutcome::TimedOut : LoadOutcome::NotOpened;
  }
  auto table = std::make_unique<SetTableArray>();
  std::string setFolder;
  const LoadOutcome outcome =
      OutcomeOf(UnpackSetFile(pack.Get(), folder, onlySet, *table, setFolder));
  if (outcome != LoadOutcome::Loaded) {
    SetFileName = kNoFile;
    return outcome;
  }
  SetTable = *table;
  CurrentSet = 1;
  PackFolder = WithTrailingBackslash(folder);
  SetFileFolder = PackFolder + setFolder;
  return outcome;
}

std::wstring WideFullPath(const std::string& ansi) {
  const int length =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
  wchar_t full[MAX_PATH];
  const DWORD fullLength = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  return fullLength > 0 && fullLength < MAX_PATH ? std::wstring(full, fullLength) : wide;
}

// One pack, one name: the hash of its full path, any case.
std::wstring PackKey(const std::string& pack) {
  std::wstring path = WideFullPath(pack);
  CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  std::uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : path) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  wchar_t key[17];
  std::swprintf(key, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return key;
}

// %LOCALAPPDATA%\efxtune\packs\, as Windows keeps a theme pack's files per
// user; the temporary folder where there is none.
std::wstring PacksFolder() {
  wchar_t base[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) length = GetTempPathW(MAX_PATH, base);
  if (length == 0 || length >= MAX_PATH) return {};
  std::wstring folder(base, length);
  if (folder.back() != L'\\') folder += L'\\';
  return folder + kPacksFolder + L"\\";
}

// The pack's folders are "<key>-<n>": a new one for each opening, so that a
// file of the last opening still in use (a sound playing) cannot mix in; the
// older ones go once the new one is whole.
class PackFolders {
 public:
  explicit PackFolders(const std::string& pack) {
    const std::wstring base = PacksFolder();
    const std::optional<std::string> ansiBase = base.empty() ? std::nullopt : SpelledAnsiPath(base);
    if (!ansiBase || !MakeFolderPath(*ansiBase)) return;
    base_ = *ansiBase;
    key_ = AnsiPath(PackKey(pack));
  }

  // Empty when none could be made. The names stay short: a picture applied
  // from there must lie within 200 bytes.
  std::string MakeNew() {
    if (base_.empty()) return {};
    for (unsigned n = 1; n < 1000; ++n) {
      const std::string path = base_ + key_ + "-" + std::to_string(n);
      if (CreateDirectoryA(path.c_str(), nullptr)) return path + "\\";
      if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return {};
  }

  // Every folder of this pack but keep.
  void RemoveOthers(const std::string& keep) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((base_ + key_ + "-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      const std::string path = base_ + found.cFileName + "\\";
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && path != keep) {
        RemoveFolderTree(path);
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }

 private:
  std::string base_;
  std::string key_;
};

LoadOutcome UnpackForWindow(std::optional<std::chrono::milliseconds> limit) {
  PackFolders folders(SetFileName);
  const std::string folder = folders.MakeNew();
  if (folder.empty()) {
    SetFileName = kNoFile;
    return LoadOutcome::NotOpened;
  }
  LoadOutcome outcome = LoadOutcome::NotOpened;
  try {
    outcome = UnpackInto(folder, std::nullopt, limit);
  } catch (...) {
    RemoveFolderTree(folder);
    throw;
  }
  if (outcome == LoadOutcome::Loaded) {
    folders.RemoveOthers(folder);
  } else {
    RemoveFolderTree(folder);
  }
  return outcome;
}

LoadOutcome LoadPlain(std::optional<std::chrono::milliseconds> limit) {
  const SetFileOpen opened = limit ? LoadSetFileWithin(*limit)
                                   : (LoadSetFile() ? SetFileOpen::Read : SetFileOpen::NotOpened);
  if (opened == SetFileOpen::TimedOut) return LoadOutcome::TimedOut;
  if (opened == SetFileOpen::NotOpened) return LoadOutcome::NotOpened;
  SetFileFolder = FolderOfSetFile(SetFileName);
  PackFolder.clear();
  return LoadOutcome::Loaded;
}

}  // namespace

LoadOutcome LoadSetOrPack(std::optional<std::chrono::milliseconds> openLimit) {
  return IsPackName(SetFileName) ? UnpackForWindow(openLimit) : LoadPlain(openLimit);
}

LoadOutcome LoadSetOrPackForSet(int n, std::chrono::milliseconds openLimit,
                                std::optional<TemporaryFolder>& folder) {
  if (!IsPackName(SetFileName)) return LoadPlain(openLimit);
  folder = TemporaryFolder::Make();
  if (!folder) {
    SetFileName = kNoFile;
    return LoadOutcome::NotOpened;
  }
  const LoadOutcome outcome = UnpackInto(folder->Path(), n, openLimit);
  if (outcome != LoadOutcome::Loaded) folder.reset();
  return outcome;
}

}  // namespace efx
