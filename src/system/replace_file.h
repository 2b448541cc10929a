#pragma once
// A file replaced only by a whole new one made beside it, so that a failure
// leaves the old one as it was. The target is never opened for writing here.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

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
// in any folder Windows allows. While it is filled, the temporary file is one
// of the prepared files DiscardPreparedFiles removes; one removed so is not
// moved (NotFilled).
ReplaceOutcome ReplaceFileThrough(const std::string& target, const FillHandle& fill);

// A whole new file made beside its target, not yet in its place: Commit puts
// it there; else it is removed when this goes.
class PreparedFile {
 public:
  PreparedFile() = default;
  PreparedFile(PreparedFile&& other) noexcept { *this = std::move(other); }
  PreparedFile& operator=(PreparedFile&& other) noexcept;
  ~PreparedFile() { Discard(); }

  bool Ready() const { return !temp_.empty(); }
  // The new file, spelled in the target's folder as the target is.
  const std::string& Path() const { return path_; }
  // ReplaceFileWith's move, with its retries; false when the target stayed in
  // use, which keeps it as it was.
  bool Commit();
  void Discard() noexcept;

 private:
  friend PreparedFile PrepareFileWith(const std::string& target, const FillFile& fill);
  std::wstring temp_, target_;  // long forms
  std::string path_;
};

// ReplaceFileWith up to the move: not Ready when nothing could be written.
PreparedFile PrepareFileWith(const std::string& target, const FillFile& fill);

// Removes every prepared file of this process not yet committed or removed,
// as far as the system lets: for a process that ends before its files are in
// place, or a save walked away from. One still open goes with its last handle.
void DiscardPreparedFiles() noexcept;

}  // namespace efx
