// The table as last loaded or saved, kept whole: 21 sets are a few KiB.
#include "model/table_saved.h"

#include "model/effect_set.h"

namespace efx {
namespace {

SetTableArray& SavedTable() {
  static SetTableArray table = [] {
    SetTableArray defaults;
    FillWithDefaults(defaults);
    return defaults;
  }();
  return table;
}

std::string& SavedFile() {
  static std::string file;
  return file;
}

}  // namespace

void NoteTableIsFile(const std::string& file) {
  SavedTable() = SetTable;
  SavedFile() = file;
}

bool TableUnsaved() {
  return !(SetTable == SavedTable());
}

const std::string& TableFile() {
  return SavedFile();
}

}  // namespace efx
