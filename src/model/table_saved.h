#pragma once
// Whether the table holds work not yet in a file: it is compared with the
// table as it was last loaded from or saved to a set file.
#include <string>

namespace efx {

// The table now is what `file` holds (empty: a new table, as at a start that
// loaded no file or after initialise, which loses nothing on disk).
void NoteTableIsFile(const std::string& file);

// Whether SetTable differs from the table last noted.
bool TableUnsaved();

// The file the table was last loaded from or saved to; empty for a new table.
const std::string& TableFile();

}  // namespace efx
