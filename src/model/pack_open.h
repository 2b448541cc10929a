#pragma once
// A pack taken apart: its set file read, the files its sets name written into
// a folder of the caller's. The pack is outside input: only the entries the
// set file names are taken, under names checked to stay inside that folder.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "model/effect_set.h"

namespace efx {

enum class PackRefusal {
  None,
  NoSetFile,        // no ".nam" at the top or one folder deep
  SeveralSetFiles,  // more than one
  Damaged,          // not a zip, or an entry that does not read back as it should
};

// A name ending in ".zip", any case: a pack rather than a set file.
bool IsPackName(std::string_view name);

// Reads the pack's set file into table and writes into folder (which exists)
// the files the sets name, set onlySet's alone when given. Each is written
// under the path its field names relative to the set file, an absolute
// field's under its file name, so that the field finds it there as a moved
// file is found beside its set file. Fields whose file the pack lacks are left
// to be looked for as ever. On a refusal, table is as it was and folder may
// hold part of the files.
PackRefusal UnpackSetFile(HANDLE pack, const std::string& folder, std::optional<int> onlySet,
                          SetTableArray& table);

}  // namespace efx
