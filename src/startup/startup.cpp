#include "startup/startup.h"

#include <windows.h>

#include <optional>

#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "startup/last_file_record.h"
#include "system/ansi_path.h"
#include "system/wide_path.h"

namespace efx {
namespace {

bool startFolderFellBack = false;
bool startsFromRecord = false;
std::string missingRecordedFile;

// What an open gives for a file, folder, drive or server that is not there:
// a USB stick not put in, a network drive not connected.
bool IsNotThere(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DEV_NOT_EXIST:
      return true;
    default:
      return false;
  }
}

// The texts a quit records after a start or a save that failed name no file
// of the teacher's.
bool NamesAFile(const std::string& name) {
  return !name.empty() && name != kNoFile && name != kSaveFailed;
}

// Asks for the size first, so a directory of any length comes back whole.
std::string CurrentDirectory() {
  std::string directory;
  DWORD needed = GetCurrentDirectoryA(0, nullptr);
  while (needed > directory.size()) {
    directory.resize(needed);
    needed = GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
  }
  directory.resize(needed);
  return directory;
}

// The folder that holds efxtune.exe, with its "\"; nothing when it has no
// ANSI spelling.
std::optional<std::string> ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
         path.size()) {
    path.resize(path.size() * 2);
  }
  if (length == 0) return std::nullopt;
  path.resize(length);
  const std::optional<std::string> ansi = SpelledAnsiPath(path);
  if (!ansi) return std::nullopt;
  return WithTrailingBackslash(FolderPart(*ansi));
}

std::wstring FullPath(const std::wstring& name) {
  std::wstring full;
  DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  while (needed > full.size()) {
    full.resize(needed);
    needed = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  full.resize(needed);
  return full;
}

}  // namespace

void StartWithDefaults() {
  CurrentSet = 1;
  SetFileName.clear();
  ResetAllSets();
  StartDir = WithTrailingBackslash(CurrentDirectory());
}

LoadOutcome StartUp(const std::optional<std::string>& namedFile) {
  return OpenStartFile(PrepareStart(namedFile));
}

std::string PrepareStart(const std::optional<std::string>& namedFile) {
  StartWithDefaults();
  DropUnopenedRecord();
  missingRecordedFile.clear();
  startsFromRecord = !namedFile;
  // Explorer starts a program on a document (Open with, a drop on its icon)
  // in the document's folder or wherever it likes: the drill's folder is then
  // the one the teacher put efxtune.exe in. The working folder that a shortcut
  // or a script sets on purpose stays for every other start.
  if (namedFile) {
    const std::optional<std::string> programFolder = ProgramFolder();
    startFolderFellBack = !programFolder;
    StartDir = programFolder.value_or(StartDir);
  }
  SetFileName = namedFile ? *namedFile : ReadLastFileRecord();
  return SetFileName;
}

LoadOutcome OpenStartFile(const std::string& name) {
  SetLoad load(name, kStartFileOpenLimit);
  load.Run();
  return TakeStartFile(load);
}

LoadOutcome TakeStartFile(SetLoad& load) {
  const std::string& name = load.Name();
  SetLastError(ERROR_SUCCESS);
  const LoadOutcome outcome = load.Take();
  const DWORD openError = GetLastError();
  if (outcome == LoadOutcome::TimedOut) KeepUnopenedRecord(name);
  if (outcome == LoadOutcome::NotOpened && startsFromRecord && NamesAFile(name) &&
      IsNotThere(openError)) {
    KeepUnopenedRecord(name);
    missingRecordedFile = name;
  }
  return outcome;
}

void LeaveStartFile(const std::string& name) {
  SetFileName = kNoFile;
  KeepUnopenedRecord(name);
}

std::string MissingRecordedFile() {
  return missingRecordedFile;
}

bool StartFolderFellBack() {
  return startFolderFellBack;
}

std::string CommandLineFileName(const std::wstring& name) {
  const std::wstring full = name.empty() ? name : FullPath(name);
  if (full.empty()) return {};
  return SpelledAnsiPath(full).value_or(std::string());
}

}  // namespace efx
