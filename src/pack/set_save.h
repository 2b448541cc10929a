// Packs room: a set taken from a pack saved as a plain set file, keeping the pack's files.
#pragma once
// A set taken from a pack saved as a plain set file: the pack's folder goes
// away, so the files it gave are kept beside the new set file.
#include <cstddef>
#include <string>

namespace efx {

struct CopiedFiles {
  std::string folder;  // its name, beside the set file
  std::size_t count = 0;
};

// SaveSetFile(path), but first each field whose file lies in PackTopFolder gets
// a copy, under its own name, in a folder beside path named after it
// ("3nen_files" for "3nen.nam", as a browser saves a page complete) and names
// the copy relative to path, in SetTable too. Once saved, the table is the
// set file's own: SetFileFolder follows it and PackTopFolder is emptied. A copy
// that cannot be made throws IoError before anything is saved; a failed save
// keeps the table as it was. Nothing is copied for a table not from a pack.
CopiedFiles SaveSetFileKeepingPackFiles(const std::string& path);

}  // namespace efx
