#pragma once
// Folders the program makes for itself, holds while it uses them and removes
// whole. A removal never goes through a link (a junction or a symbolic
// link): the link itself goes, what it leads to stays untouched.
#include <windows.h>

#include <optional>
#include <string>

namespace efx {

// Removes the folder and everything in it, read-only files too; what cannot
// be removed stays. A link, the folder itself included, is removed as a link.
void RemoveFolderTree(const std::string& folder);

// Makes the folder and the folders above it that are missing; false when it
// is not there afterwards.
bool MakeFolderPath(const std::string& folder);

// A folder held open: while any process holds it, it can be neither removed
// nor renamed, and RemoveUnheldFolder leaves it.
class FolderHold {
 public:
  FolderHold() = default;
  // Not held when the folder is missing, is a link, or is being removed.
  explicit FolderHold(const std::string& folder);
  FolderHold(FolderHold&& other) noexcept;
  FolderHold& operator=(FolderHold&& other) noexcept;
  FolderHold(const FolderHold&) = delete;
  ~FolderHold();

  bool IsHeld() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Removes the folder whole when nobody holds it; false when someone does.
bool RemoveUnheldFolder(const std::string& folder);

// A new folder in base (which exists), named prefix and 8 characters that
// cannot be guessed beforehand, held by `hold`; with its "\", empty when none
// could be made. Nothing already there is ever taken for it.
std::string MakeUnguessableFolder(const std::string& base, const char* prefix, FolderHold& hold);

// A new, empty folder of its own in the temporary folder, held while this
// object lives and removed whole with it.
class TemporaryFolder {
 public:
  static std::optional<TemporaryFolder> Make();
  TemporaryFolder(TemporaryFolder&& other) noexcept;
  TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
  TemporaryFolder(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  // With its "\".
  const std::string& Path() const { return path_; }

 private:
  TemporaryFolder(std::string path, FolderHold hold)
      : path_(std::move(path)), hold_(std::move(hold)) {}
  void Remove();

  std::string path_;
  FolderHold hold_;
};

}  // namespace efx
