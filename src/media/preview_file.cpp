/*
 * Gives a preview a path to open: the source itself when it needs no turning, otherwise a
 * temporary file written from it. A non-empty made_ marks ownership, so the destructor deletes
 * that file and leaves a plain source alone. Moving hands the name over, so one object at a time
 * answers for the file.
 */
#include "media/preview_file.h"

#include <windows.h>

#include <utility>

#include "system/wide_path.h"

namespace efx {
namespace {

// Empty when the temporary folder cannot take a file.
std::wstring NewTemporaryFile() {
  wchar_t folder[MAX_PATH], file[MAX_PATH];
  // GetTempFileNameW, given 0, also creates the empty file, which reserves the name.
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"efx", 0, file) == 0) {
    return {};
  }
  return file;
}

}  // namespace

std::optional<PreviewFile> PreviewFile::For(const std::string& source, DrillMedia media,
                                            std::stop_token stop) {
  if (!NeedsTurning(source, media)) return Source(source);
  return Turned(source, media, stop);
}

std::optional<PreviewFile> PreviewFile::Turned(const std::string& source, DrillMedia media,
                                               std::stop_token stop) {
  // The object owns the file before the write, so a failed or stopped write deletes it on return.
  PreviewFile made(std::string(), NewTemporaryFile());
  if (made.made_.empty()) return std::nullopt;
  made.path_ = AnsiPath(made.made_);
  if (!WriteDrillFile(source, made.path_, media, stop)) return std::nullopt;
  return made;
}

PreviewFile::PreviewFile(std::string path, std::wstring made)
    : path_(std::move(path)), made_(std::move(made)) {}

PreviewFile::PreviewFile(PreviewFile&& other) noexcept
    : path_(std::move(other.path_)), made_(std::exchange(other.made_, {})) {}

PreviewFile& PreviewFile::operator=(PreviewFile&& other) noexcept {
  if (this != &other) {
    RemoveMade();
    path_ = std::move(other.path_);
    made_ = std::exchange(other.made_, {});
  }
  return *this;
}

PreviewFile::~PreviewFile() {
  RemoveMade();
}

void PreviewFile::RemoveMade() {
  if (!made_.empty()) DeleteFileW(made_.c_str());
  made_.clear();
}

}  // namespace efx
