#pragma once
// Folders the program makes for itself and removes whole.
#include <optional>
#include <string>

namespace efx {

// Removes the folder and everything in it, read-only files too; what cannot
// be removed stays.
void RemoveFolderTree(const std::string& folder);

// Makes the folder and the folders above it that are missing; false when it
// is not there afterwards.
bool MakeFolderPath(const std::string& folder);

// A new, empty folder of its own in the temporary folder, removed whole
// with this object.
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
  explicit TemporaryFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace efx
