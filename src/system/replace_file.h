#pragma once
// A file replaced only by a whole new one made beside it, so that a failure
// leaves the old one as it was.
#include <functional>
#include <string>

namespace efx {

// Writes the new content to the file at the path: an empty file of ours
// beside the target, or the target itself where no such file fits. False
// when it could not.
using FillFile = std::function<bool(const std::string& path)>;

enum class ReplaceOutcome {
  Replaced,
  NotFilled,  // nothing could be written; the target is as it was, unless
              // it was written in place
  Refused,    // the target stayed in use; it is as it was
};

// Whether a file may be replaced: none stands there, or one that is not
// read-only, hidden or system (not every system refuses to replace such a file
// for a privileged user), nor a folder.
bool MayReplaceFile(const std::string& path);

// Lets fill write a temporary file ("~XXXX.tmp", made with CREATE_NEW) beside
// target and moves it over target with write-through, retrying for about a
// second a replace refused by a program that holds target open for a moment.
// Where the temporary file's path would be longer than 259 bytes, fill writes
// target in place. No temporary file stays behind, not even when fill throws.
ReplaceOutcome ReplaceFileWith(const std::string& target, const FillFile& fill);

}  // namespace efx
