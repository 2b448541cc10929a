// Packs room: a pack taken apart, its set file read and the files its sets name unpacked.
#pragma once
// A pack taken apart: its set file read, the files its sets name written into
// a folder of the caller's. The pack is outside input: only the entries the
// set file names are taken, under names checked to stay inside that folder.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/byte_stream.h"
#include "model/effect_set.h"

namespace efx {

enum class PackRefusal {
  None,
  NoSetFile,        // no ".nam" at the top or one folder deep
  SeveralSetFiles,  // more than one
  Damaged,          // not a zip, or an entry that does not read back as it should
  NoRoom,           // what it would write leaves too little of the disk free
  TooLarge,         // an entry a set names is larger than a file of its kind can be
};

// What the last NoRoom or TooLarge refusal was about, for the box that says so.
// Each thread's own: an unpack walked away from may still end on its thread.
struct PackRefusalFacts {
  std::uint64_t needed = 0;  // the free bytes the unpack and an apply need
  std::uint64_t free = 0;    // the free bytes there are
  std::string entry;         // TooLarge: the entry's name in code page 932
};
// The window's and /apply's last refusal; an unpack on a thread of its own
// gives its facts to its caller instead.
extern PackRefusalFacts LastPackRefusal;

// A file an unpack wrote, as it was written.
struct UnpackedFile {
  std::string path;  // below the folder
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  std::uint64_t written = 0;  // its last-write time
  friend bool operator==(const UnpackedFile&, const UnpackedFile&) = default;
};
using UnpackedFiles = std::vector<UnpackedFile>;

// A name ending in ".zip", any case: a pack rather than a set file.
bool IsPackName(std::string_view name);

// Reads the pack's set file into table, as any set file is read, and writes
// into folder (which exists) the files the sets name, set onlySet's alone
// when given. Each is written at its place in the pack: the path its field
// names from the set file's folder (setFolder, "" or "folder\", below
// folder), an absolute field's file name beside the set file, so that the
// field finds it there (LocateFieldFile, with PackTopFolder the folder). A field
// never reaches above the pack's top. Nothing is written unless each entry a
// set names has a size such a picture or sound can have (HasSizeOfItsKind),
// and what is written, with the copies an apply of the largest set then makes
// in StartDir, leaves the disks' reserve free (ReserveOnDisk). On a refusal,
// table and setFolder are as they were and folder may hold part of the files.
//
// With `files`: on entry, what an earlier unpack of the same pack wrote into
// folder; a file still as it was written then is not written again. On
// return, what the folder holds of the pack.
PackRefusal UnpackSetFile(HANDLE pack, const std::string& folder, std::optional<int> onlySet,
                          SetTableArray& table, std::string& setFolder,
                          UnpackedFiles* files = nullptr,
                          PackRefusalFacts& facts = LastPackRefusal);
// The same, reading the pack through a source of the caller's (a FileSource
// that counts what an unpack reads).
PackRefusal UnpackSetFile(ByteSource& pack, const std::string& folder, std::optional<int> onlySet,
                          SetTableArray& table, std::string& setFolder,
                          UnpackedFiles* files = nullptr,
                          PackRefusalFacts& facts = LastPackRefusal);

// The rows of the pack's set file whose file the pack holds, as UnpackSetFile
// finds them; none when it is not a pack that opens. Nothing is written.
std::vector<std::pair<int, Field>> RowsHeldInPack(HANDLE pack);

// A hash of the pack's central directory: each entry's name, method, sizes,
// CRC and place. Nothing when it is not a zip.
std::optional<std::uint64_t> PackDirectoryHash(HANDLE pack);

}  // namespace efx
