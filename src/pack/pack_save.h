// Packs room: the set file and every file its sets name saved as one zip.
#pragma once
// The set file and every picture and sound its sets name, in one zip (a pack)
// that works on any PC: handed on, or put on a share for a PC room.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/effect_set.h"
#include "system/work_progress.h"

namespace efx {

// The folder inside a pack that holds its pictures and sounds. Fields name
// their copies below it, relative to the set file.
inline constexpr char kPackMediaFolder[] = "efxtune_files";

struct FieldRow {
  int set;
  Field field;
  friend bool operator==(const FieldRow&, const FieldRow&) = default;
};

// What a pack of the sets as they stand could not carry, as its reader would
// refuse it (see UnpackSetFile): a file larger than a file of its kind can be
// (HasSizeOfItsKind), or files together beyond what one zip holds.
struct PackTooLarge {
  std::string file;       // the first such file, as it is found
  bool together = false;  // the files together, not one of them
};
// Why the last SavePack wrote nothing; nothing when it was not for this.
extern std::optional<PackTooLarge> LastPackTooLarge;

// The pack is written beside any old file, in a folder of any depth, then put
// in its place, and only then does SetFileName become path: the set file as a
// save writes it, named after the pack, except that each field whose file was
// packed names its copy; each file found once, under its own name (in code
// page 932, as the set file; a number added where two files share one).
// Relative fields found in StartDir (the drill's own files) and fields whose
// file is found nowhere are written unchanged; the latter are returned. A
// pack that cannot be created makes SetFileName "保存失敗"; a read or write
// error throws IoError and keeps the old file and SetFileName. A pack its
// reader would refuse is not made: LastPackTooLarge says why, and the old
// file and SetFileName stay. Run on a
// worker, the save counts the bytes it has read into progress and stops at
// its cancel, keeping the old file and SetFileName.
std::vector<FieldRow> SavePack(const std::string& path, WorkProgress* progress = nullptr);

// The rows whose file the pack at path holds but a pack saved there now would
// not carry (found nowhere): what saving over it would lose. None when no
// pack is there.
std::vector<FieldRow> RowsASaveWouldDrop(const std::string& path);

class PackPlan;

// SavePack in three steps, for a save that may be walked away from: made on
// the window's thread, it copies the sets and where their files are found;
// Run, on any thread, touches nothing else (an IoError is thrown there);
// Finish, on the window's thread once Run has ended, sets SetFileName and
// LastPackTooLarge as SavePack does and gives the rows left out. A save never
// finished changes neither.
class PackSave {
 public:
  explicit PackSave(std::string path);
  ~PackSave();
  PackSave(const PackSave&) = delete;
  PackSave& operator=(const PackSave&) = delete;
  void Run(WorkProgress* progress);
  std::vector<FieldRow> Finish();

 private:
  enum class Outcome { NotRun, Made, NotMade };
  std::string path_;
  std::unique_ptr<PackPlan> plan_;
  Outcome outcome_ = Outcome::NotRun;
  bool cancelled_ = false;
  std::optional<PackTooLarge> tooLarge_;
};

// RowsASaveWouldDrop in the same steps: made on the window's thread, Run on
// any, Dropped once it has ended.
class OldPackLook {
 public:
  explicit OldPackLook(std::string path);
  ~OldPackLook();
  OldPackLook(const OldPackLook&) = delete;
  OldPackLook& operator=(const OldPackLook&) = delete;
  void Run();
  const std::vector<FieldRow>& Dropped() const { return dropped_; }

 private:
  std::string path_;
  std::unique_ptr<PackPlan> plan_;
  std::vector<FieldRow> dropped_;
};

}  // namespace efx
