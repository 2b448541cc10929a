#pragma once
// Where the file a field names is found. A set file handed on, or moved with
// its pictures and sounds, still names them where they were on the teacher's
// PC: they are looked for beside the set file too, as a document's moved
// links are. Every caller (apply, the path boxes, the packer) asks here.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/effect_set.h"

namespace efx {

// The folder of the set file the table was last loaded from, with its "\"
// (for a pack, the folder its set file was unpacked into); empty when none.
// Nothing is ever written back because of a file found there.
extern std::string SetFileFolder;

// For a pack, the folder it was unpacked into, with its "\": SetFileFolder is
// inside it. Empty for a plain set file.
extern std::string PackTopFolder;

// The table as the pack's set file gave it (PackTopFolder set): a row that
// still says what the pack gave it names only what the pack holds; one the
// teacher changed since (browse, typing, a drop, a default) is hers.
extern std::unique_ptr<SetTableArray> PackFields;

enum class FieldPlace {
  Stored,         // at the stored path; a relative one in StartDir
  BesideSetFile,  // not there, but in SetFileFolder
  Missing,        // nowhere: the path is the stored one
};

struct FieldFile {
  std::string path;
  FieldPlace place;
};

// A field whose file exists at its stored path always means that file. Else
// a relative field is looked for in SetFileFolder, an absolute one by its
// file name there; a file found so is never one that applying writes into
// StartDir (a set file kept in the drill's folder must not take the last
// apply's maru1.bmp for its own). A field that says what code page 932 cannot
// spell (FieldText::Said) is looked for by what it says, and the path given
// is the file's short form. A pack's field (any row's of PackFields), absolute or
// relative, is never opened where it says: it names a file inside the pack
// alone (found there: BesideSetFile), a relative one at its path from the set
// file, an absolute one by its file name beside the set file; else, a bare
// name, one of the drill's own in StartDir; else it is Missing, with an empty
// path when it climbs out of the pack or is absolute.
FieldFile LocateFieldFile(const FieldText& field);
// The same for a row of SetTable: the pack's rule only while the row says
// what the pack gave it.
FieldFile LocateRowFile(int set, Field field);
// Whether the row of SetTable still says what the pack gave it.
bool IsPackRow(int set, Field field);

// StartDir, SetFileFolder, PackTopFolder and PackFields as they are now,
// copied: work on a thread that may be walked away from finds files by them
// and touches nothing the window goes on changing.
class FieldPlaces {
 public:
  static FieldPlaces Now();
  // LocateRowFile and IsPackRow for a row of table.
  FieldFile LocateRow(const SetTableArray& table, int set, Field field) const;
  bool IsPackRow(const SetTableArray& table, int set, Field field) const;

 private:
  std::string startDir_, setFileFolder_, packTopFolder_;
  std::shared_ptr<const SetTableArray> packFields_;
};

// The path a pack's relative field names below the pack's top, the set file
// lying in setFolder there ("" or "folder\"): "." and ".." taken, "\"
// between names. Nothing when it climbs above the top or could not be an
// entry's name (a drive, a stream, a device).
std::optional<std::string> PathInPack(std::string_view setFolder, std::string_view field);

// The same on a field's own text, where code page 932 cannot spell it: the
// names of setFolder then field, joined by "\\". Nothing when it climbs above
// the top or a name holds a ":".
std::optional<std::wstring> WidePathInPack(std::wstring_view setFolder, std::wstring_view field);

// What a pack's field names inside it: a relative one as it says, an absolute
// one by its file name (field: its bytes; text: what it says).
std::wstring WideNameInPack(std::string_view field, const std::wstring& text);

// The path to open for a field: where it is found, else where it is stored.
std::string FieldFilePath(const FieldText& field);
std::string RowFilePath(int set, Field field);

// The folder that holds the named set file, a relative name belonging to the
// working directory; empty when it cannot be had.
std::string FolderOfSetFile(const std::string& name);

}  // namespace efx
