#pragma once
// A file replaced only by a whole new one made beside it, so that a failure
// leaves the old one as it was. The target is never opened for writing here.
#include <windows.h>

#include <functional>
#include <string>

namespace efx {

// Writes the new content to the file at the path, an empty file of ours
// beside the target. False when it could not.
using FillFile = std::function<bool(const std::string& path)>;

// Writes the new content through the open handle of that file.
using FillHandle = std::function<bool(HANDLE file)>;

enum class ReplaceOutcome {
  Replaced,
  NotFilled,  // nothing could be written; the target is as it was
  Refused,    // the target stayed in use; it is as it was
};

// Whether a file may be replaced: none stands there, or one that is not
// read-only, hidden or system (not every system refuses to replace such a file
// for a privileged user), nor a folder.
bool MayReplaceFile(const std::string& path);

// Lets fill write a temporary file ("~XXXX.tmp", made with CREATE_NEW) beside
// target and moves it over target with write-through, retrying for about a
// second a replace refused by a program that holds target open for a moment.
// NotFilled where the temporary file's path would be longer than 259 bytes.
// No temporary file stays behind, not even when fill throws.
ReplaceOutcome ReplaceFileWith(const std::string& target, const FillFile& fill);

// The same, fill writing through the temporary file's handle, which is made
// and moved by its long form ("\\?\"): a temporary name beside target is had
// in any folder Windows allows.
ReplaceOutcome ReplaceFileThrough(const std::string& target, const FillHandle& fill);

}  // namespace efx
