#pragma once
// Whether the table holds work not yet in a file: it is compared with the
// table as it was last loaded from or saved to a set file.
#include <string>

namespace efx {

// The table now is what `file` holds (empty: no file, as at a start that
// loaded none).
void NoteTableIsFile(const std::string& file);

// Initialise made a new table: it belongs to no file any more, and it is
// still compared with the file last loaded or saved.
void NoteNewTable();

// Whether SetTable differs from the table last noted.
bool TableUnsaved();

// The file the table was last loaded from or saved to; empty for a new table.
const std::string& TableFile();

}  // namespace efx
