#pragma once
// What an apply tells of the rows that kept their old file, and why.
#include <string>
#include <vector>

#include "model/effect_set.h"

namespace efx {

enum class RowTrouble {
  NotFound,           // no file by that name
  SourceInUse,        // another program holds the chosen file
  SourceUnreadable,   // the chosen file cannot be opened for reading
  DestinationInUse,   // another program (the drill) holds the applied file
  FolderNotWritable,  // nothing can be written into the start folder
  DiskFull,           // the start folder's disk has too little room
  NotReadable,        // no picture or sound this program can read
  NameTooLong,        // a path longer than the file system is given
  FolderBusy,         // another apply held the start folder all the while
  Unknown,
};

struct RowNotApplied {
  Field field;
  std::string path;     // the field's text, as the box shows it
  const char* applied;  // the fixed name it was to be copied to
  RowTrouble trouble;
};

using ApplyOutcome = std::vector<RowNotApplied>;  // in row order; empty: all in effect

}  // namespace efx
