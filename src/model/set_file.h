#pragma once
// The set file on disk (Win32 file access).
#include <chrono>
#include <string>

namespace efx {

extern std::string SetFileName;

inline constexpr const char* kNoFile = "no file";
// "保存失敗" in code page 932: SetFileName is ANSI bytes.
inline constexpr const char* kSaveFailed = "\x95\xdb\x91\xb6\x8e\xb8\x94\x73";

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

// SetFileName becomes path; writes SetTable there, flushed to the disk, in
// the encoding the table was loaded in (see LoadedSetFileText). A file
// that cannot be created or replaced (read-only, hidden or system, held open
// by another process for writing or without write sharing, an unwritable
// folder) makes SetFileName kSaveFailed. A write error throws IoError and
// leaves any old file as it was, unless the folder is too deep for a
// temporary file beside it: the file is then written in place.
void SaveSetFile(const std::string& path);

}  // namespace efx
