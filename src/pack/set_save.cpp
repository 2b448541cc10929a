// Packs room: the pack's files copied beside the new set file and the table naming them.
#include "pack/set_save.h"

#include <windows.h>

#include <map>
#include <memory>

#include "model/effect_set.h"
#include "model/field_file.h"
#include "model/media_names.h"
#include "setfile/set_file.h"
#include "system/ansi_path.h"
#include "system/app_error.h"

namespace efx {
namespace {

// Saves a table taken from a pack as a plain set file that no longer needs the pack's folder.
// Copier goes through the media fields, copies the files that lie under PackTopFolder and rewrites
// those fields in SetTable; SaveSetFile then writes the changed table. The folder variables switch
// to the new file only after a successful save, because finding the pack's files depends on
// PackTopFolder.
constexpr Field kMediaFields[] = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                  Field::WrongSound, Field::NormalImage};

// The empty test comes first because every path starts with an empty string. rfind from position 0
// can match only at the start.
bool LiesInPack(const FieldFile& file) {
  return !PackTopFolder.empty() && file.place != FieldPlace::Missing &&
         file.path.rfind(PackTopFolder, 0) == 0;
}

// For C:\a\3nen.nam the name is 3nen.nam; less the 4 bytes of .nam it is 3nen, giving 3nen_files.
std::string FilesFolderName(const std::string& setFile) {
  const std::string_view name = std::string_view(setFile).substr(FolderPart(setFile).size());
  return std::string(name.substr(0, name.size() - ExtensionOf(name).size())) + "_files";
}

// The pack's files the table names, copied; the table names the copies.
class Copier {
 public:
  Copier(const std::string& setFolder, const std::string& folderName)
      : folderName_(folderName), folder_(PathInFolder(setFolder, folderName)) {}

  void Take(int set, Field field) {
    FieldText& text = SetAt(set)[field];
    if (text.Size() == 0) return;
    const FieldFile file = LocateRowFile(set, field);
    if (!LiesInPack(file)) return;
    // Keyed by source path, so fields naming the same file share one copy, and Count gives files,
    // not fields: three fields with one picture count as 1.
    auto [copy, isNew] = fields_.try_emplace(file.path);
    if (isNew) copy->second = CopyOf(file.path);
    if (copy->second.size() <= FieldText::kMaxBytes) text.Assign(copy->second);
  }

  std::size_t Count() const { return fields_.size(); }

 private:
  std::string CopyOf(const std::string& source) {
    // The result is not looked at: the folder may already exist, and if it could not be made the
    // copy below fails and throws.
    CreateDirectoryA(folder_.c_str(), nullptr);
    const std::string name = names_.For(source);
    if (!CopyFileA(source.c_str(), PathInFolder(folder_, name).c_str(), FALSE)) {
      throw IoError(GetLastError());
    }
    return folderName_ + "\\" + name;
  }

  std::string folderName_;
  std::string folder_;
  MediaNames names_;
  std::map<std::string, std::string> fields_;  // by the file in the pack
};

}  // namespace

CopiedFiles SaveSetFileKeepingPackFiles(const std::string& path) {
  const std::string setFolder = FolderOfSetFile(path);
  if (PackTopFolder.empty() || setFolder.empty()) {
    SaveSetFile(path);
    return {};
  }
  // Copier edits SetTable in place, so both failure paths below need this copy to put it back.
  const auto old = std::make_unique<SetTableArray>(SetTable);
  CopiedFiles copied{FilesFolderName(path), 0};
  Copier copier(setFolder, copied.folder);
  try {
    for (int set = 0; set < kSetCount; ++set) {
      for (Field field : kMediaFields) copier.Take(set, field);
    }
    copied.count = copier.Count();
    SaveSetFile(path);
  } catch (...) {
    SetTable = *old;
    throw;
  }
  // SaveSetFile reports a file it could not create through SetFileName, without a throw, so the
  // catch above does not see it.
  if (SetFileName == kSaveFailed) {
    SetTable = *old;
    return {};
  }
  SetFileFolder = setFolder;
  PackTopFolder.clear();
  PackFields.reset();
  return copied;
}

}  // namespace efx
