// Packs room: the per-user folders packs are unpacked into, held, reused and removed.
#pragma once
// The folders the window unpacks packs into, in %LOCALAPPDATA%\efxtune\packs\:
// one per pack, known by the pack file itself rather than by how its path is
// spelled (N:\, \\server\share\, a short name), reused while the pack is
// unchanged, held while a window uses it. A cleaning removes only folders
// nobody holds: those of a pack's earlier versions and those of packs not
// opened for 30 days.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "pack/pack_open.h"
#include "system/folder_tree.h"

namespace efx {

// A pack file as it is now.
struct PackIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  std::uint64_t size = 0;
  std::uint64_t written = 0;
  std::uint64_t directoryHash = 0;
  friend bool operator==(const PackIdentity&, const PackIdentity&) = default;
};

// Nothing when the file does not say, or is not a zip.
std::optional<PackIdentity> PackIdentityOf(HANDLE pack);

class PackFolder {
 public:
  PackFolder() = default;
  // The folder this pack was last unpacked into, when it is there and can be
  // held; else a new one. Files() then says what the folder held when it was
  // left, for the unpack to check. Path() is empty when no folder could be
  // had. A pack of no known identity always gets a new folder.
  static PackFolder For(const std::optional<PackIdentity>& identity, const std::string& pack);

  // Where the pack's files go, with its "\".
  const std::string& Path() const { return files_; }
  UnpackedFiles& Files() { return unpacked_; }

  // Notes what the folder holds now and that the pack was opened now, then
  // cleans the other folders.
  void Keep();
  // Removes the folder (a refused pack).
  void Discard();

  struct Record;

 private:
  bool IsEarlierVersion(const Record& record) const;

  std::string base_;
  std::string root_;  // the held folder, with its "\"
  std::string files_;
  std::optional<PackIdentity> identity_;
  std::string pack_;
  UnpackedFiles unpacked_;
  FolderHold hold_;
};

}  // namespace efx
