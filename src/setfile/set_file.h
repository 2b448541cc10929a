// Set file room: the set file on disk, its one reader and one writer whatever its encoding.
#pragma once
// The set file on disk (Win32 file access).
#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/effect_set.h"
#include "setfile/set_file_encoding.h"
#include "setfile/unicode_set_file.h"

namespace efx {

extern std::string SetFileName;

inline constexpr const char* kNoFile = "no file";
// "保存失敗" in code page 932: SetFileName is ANSI bytes.
inline constexpr const char* kSaveFailed = "\x95\xdb\x91\xb6\x8e\xb8\x94\x73";

// A set file's bytes, in any of its encodings, read into table as every load
// of one reads them (a pack's too), fed in chunks of any size.
class SetFileTableReader {
 public:
  explicit SetFileTableReader(SetTableArray& table) : table_(table), decoder_(table) {}
  // False once reading has ended; further bytes are not looked at.
  bool Feed(std::string_view chunk) { return decoder_.Feed(chunk); }
  void Finish();
  // After Finish: the encoding it was read in, for a save to write it back so.
  SetFileText Text() const { return {decoder_.Encoding(), decoder_.Marked()}; }

 private:
  SetTableArray& table_;
  SetFileDecoder decoder_;
};

// A name longer than 259 bytes is never cut: it cannot be opened or created.

// Reads the file named by SetFileName into SetTable; CurrentSet becomes 1.
// An open failure makes SetFileName "no file" and changes nothing else; so
// does a device other than the null device (it could wait for ever).
// A read error part-way throws IoError and leaves SetTable and CurrentSet as
// they were. True when the file was read: a file named "no file" can be read too.
bool LoadSetFile();

// Read: as LoadSetFile. TimedOut: its open had not come back within the limit
// (a server out of reach), so the file may well be there; NotOpened: any other
// open failure.
enum class SetFileOpen { Read, NotOpened, TimedOut };

// LoadSetFile, but an open that has not come back within openLimit counts as
// an open failure; the file, should it open later, is closed and not read.
SetFileOpen LoadSetFileWithin(std::chrono::milliseconds openLimit);

// What a load reads, before it is taken: table and text when opened is Read,
// else the open's error (ERROR_TIMEOUT for TimedOut).
struct SetFileRead {
  SetFileOpen opened = SetFileOpen::NotOpened;
  DWORD error = ERROR_SUCCESS;
  std::unique_ptr<SetTableArray> table;
  SetFileText text;
};

// Opens name with open (OpenSetFile, or one within a limit) and reads it as
// LoadSetFile does, touching nothing else: for a thread that may be walked
// away from. A read error part-way throws IoError.
SetFileRead ReadSetFileNamed(const std::string& name,
                             const std::function<HANDLE(const std::string&)>& open);
// The open LoadSetFile uses.
HANDLE OpenSetFile(const std::string& name);

// SetFileName becomes path; writes SetTable there, flushed to the disk, in
// the encoding the table was loaded in (see LoadedSetFileText). A file
// that cannot be created or replaced (read-only, hidden or system, held open
// by another process for writing or without write sharing, an unwritable
// folder) makes SetFileName kSaveFailed. A write error throws IoError and
// leaves any old file as it was, in a folder of any depth.
void SaveSetFile(const std::string& path);

}  // namespace efx
