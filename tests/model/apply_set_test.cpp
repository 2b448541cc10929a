/*
 * Runs ApplyCurrentSet against real files in a scratch folder and checks what is left on disk. A
 * test writes source files, names them in a set's fields, usually puts old files at the five
 * destinations, applies, then reads the destinations back. The set table, CurrentSet and StartDir
 * are globals shared with the code under test, so the fixture resets them before a test, and a
 * test that needs other values assigns them before applying. The contents differ by set and row,
 * so a row that was skipped, swapped or taken from the wrong set shows in the bytes.
 */
#include "model/apply_set.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/effect_set.h"
#include "model/start_dir.h"
#include "support/full_disk.h"
#include "support/hard_names.h"
#include "support/scratch_folder.h"

namespace efx {
namespace {

using test::FileExists;
using test::FilesIn;
using test::ReadBytes;
using test::WriteBytes;

// Runs parallel to kDestinations: the index is the row number used throughout. Row 2, for example,
// copies Field::WrongImage to batu1.bmp, so reordering one array without the other breaks the
// pairing.
constexpr std::array<Field, 5> kSources = {Field::CorrectImage, Field::CorrectSound,
                                           Field::WrongImage, Field::WrongSound,
                                           Field::NormalImage};
constexpr std::array<const char*, 5> kDestinations = {"maru1.bmp", "maru1.wav", "batu1.bmp",
                                                      "batu1.wav", "mascot.bmp"};

// Uses EXPECT because ASSERT cannot return from a function with a result. If the query fails, the
// zeroed data gives a zero time, which then fails the caller's comparison too.
FILETIME LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << path;
  return data.ftLastWriteTime;
}

void SetLastWriteTime(const std::string& path, FILETIME time) {
  // FILE_WRITE_ATTRIBUTES is all the access SetFileTime needs. The two null arguments below leave
  // the creation and last access times as they were.
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}

// Holds a file open without sharing, as a program using it would.
class HeldOpen {
 public:
  // A share mode of 0 makes other attempts to open the file for reading, writing or deleting fail
  // until the handle is closed. GENERIC_READ is enough for that, and it also works on a read-only
  // file.
  explicit HeldOpen(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
  }
  ~HeldOpen() { Release(); }
  // The object owns its handle; a copy would close the same handle a second time.
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

  // Can be called early, even from another thread, and again by the destructor: resetting the
  // handle makes the second call do nothing. There is no locking, so a thread that calls it must
  // be joined before the object goes.
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

class ApplySetTest : public ::testing::Test {
 protected:
  // The globals outlive a test, so they are put back here. Set 1 is the one applied unless a test
  // changes CurrentSet.
  void SetUp() override {
    ResetAllSets();
    CurrentSet = 1;
    StartDir = folder_.Dir();
  }
  // Reads StartDir at the time of the call and adds no separator, so StartDir must end in a
  // backslash. A test that reassigns StartDir moves its destinations with it.
  std::string InStart(const std::string& name) const { return StartDir + name; }
  std::string Destination(int row) const { return InStart(kDestinations[row]); }

  // Five sources "<prefix>0.src" .. "<prefix>4.src" in StartDir, named by set n.
  void MakeSet(int n, const std::string& prefix) {
    for (int row = 0; row < 5; ++row) {
      std::string path = InStart(prefix + std::to_string(row) + ".src");
      WriteBytes(path, prefix + " content of row " + std::to_string(row));
      // The stored path is the full one, so a test can move StartDir after MakeSet and the sources
      // are still found where they were written.
      SetAt(n)[kSources[row]].Assign(path);
    }
  }
  void MakeOldDestinations() {
    for (int row = 0; row < 5; ++row) WriteBytes(Destination(row), "old " + std::to_string(row));
  }
  // Opens the field's text as it stands, without resolving it against StartDir, so it suits the
  // full paths that MakeSet stores.
  std::string Content(int n, int row) const {
    return ReadBytes(std::string(SetAt(n)[kSources[row]].View()));
  }

  test::ScratchFolder folder_;
};

TEST_F(ApplySetTest, FiveSourcesGiveByteIdenticalCopiesWithTheSourcesTimes) {
  MakeSet(3, "three");
  // The set's name is spelled like a destination; it is no source and must not affect the copying.
  SetAt(3)[Field::SetName].Assign("maru1.bmp");
  const FILETIME old_time{0x12345678, 0x01c00000};
  // The sources were written just now, so without an old time a copy stamped with the moment of
  // applying could hardly be told from one that kept its source's time.
  for (Field source : kSources) SetLastWriteTime(std::string(SetAt(3)[source].View()), old_time);
  MakeOldDestinations();
  CurrentSet = 3;

  EXPECT_TRUE(ApplyCurrentSet());

  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(kDestinations[row]);
    EXPECT_EQ(ReadBytes(Destination(row)), Content(3, row));
    FILETIME copied = LastWriteTime(Destination(row));
    EXPECT_EQ(copied.dwLowDateTime, old_time.dwLowDateTime);
    EXPECT_EQ(copied.dwHighDateTime, old_time.dwHighDateTime);
  }
}

// The bytes are copied unconverted: MIDI data ends up in maru1.wav, and no maru1.mid appears.
TEST_F(ApplySetTest, DestinationExtensionIsFixedWhateverTheSource) {
  const std::string midi = InStart("tune.mid");
  WriteBytes(midi, "MThd midi bytes");
  SetAt(1)[Field::CorrectSound].Assign(midi);

  ApplyCurrentSet();

  EXPECT_EQ(ReadBytes(InStart("maru1.wav")), "MThd midi bytes");
  EXPECT_FALSE(FileExists(InStart("maru1.mid")));
}

TEST_F(ApplySetTest, DestinationHeldOpenKeepsItsContentAndTheOthersAreCopied) {
  MakeSet(1, "one");
  for (int held = 0; held < 5; ++held) {
    SCOPED_TRACE(kDestinations[held]);
    // Rewritten on each pass, since the pass before replaced four of the five files.
    MakeOldDestinations();
    {
      // The inner block ends the hold before the checks, because ReadBytes could not open the held
      // file either.
      HeldOpen lock(Destination(held));
      EXPECT_FALSE(ApplyCurrentSet());
    }
    for (int row = 0; row < 5; ++row) {
      EXPECT_EQ(ReadBytes(Destination(row)),
                row == held ? "old " + std::to_string(row) : Content(1, row));
    }
    EXPECT_EQ(FilesIn(StartDir).size(), 10u) << "five sources, five destinations, nothing else";
  }
}

// The label becomes part of the test's name, so it may hold only letters, digits and underscores.
struct HoldCase {
  const char* label;
  DWORD heldMs;
  bool replaced;
};

class ApplyHeldForAWhileTest : public ApplySetTest,
                               public ::testing::WithParamInterface<HoldCase> {};

// A scanner or a preview pane holds a fresh file for a moment, and the
// replace waits for it; the drill playing a sound holds it for longer, and
// that row keeps its old file.
TEST_P(ApplyHeldForAWhileTest, RowIsReplacedOnlyWhenLetGoSoonAndTheOthersAlways) {
  MakeSet(1, "one");
  MakeOldDestinations();
  const int held = 1;
  {
    HeldOpen lock(Destination(held));
    // The release has to come from a second thread, because ApplyCurrentSet keeps this one busy
    // while it waits for the file.
    std::thread letGo([&lock] {
      Sleep(GetParam().heldMs);
      lock.Release();
    });
    ApplyCurrentSet();
    // Joined inside the block, while the lock that the thread refers to still exists. In the
    // three-second case apply has given up by then, and the join sits out the rest of the hold so
    // that the file can be read.
    letGo.join();
  }
  for (int row = 0; row < 5; ++row) {
    const bool replaced = row != held || GetParam().replaced;
    EXPECT_EQ(ReadBytes(Destination(row)),
              replaced ? Content(1, row) : "old " + std::to_string(row))
        << kDestinations[row];
  }
  EXPECT_EQ(FilesIn(StartDir).size(), 10u) << "five sources, five destinations, nothing else";
}

// The two holds bracket the wait: a retry limit below 300 ms fails the first case, and one above
// three seconds fails the second.
INSTANTIATE_TEST_SUITE_P(Holds, ApplyHeldForAWhileTest,
                         ::testing::Values(HoldCase{"ForAMoment", 300, true},
                                           HoldCase{"ForThreeSeconds", 3000, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The held destination was read-only: it stays so, with its old content.
TEST_F(ApplySetTest, ReadOnlyDestinationHeldOpenKeepsItsContentAndAttribute) {
  MakeSet(1, "one");
  MakeOldDestinations();
  SetFileAttributesA(Destination(0).c_str(), FILE_ATTRIBUTE_READONLY);
  {
    HeldOpen lock(Destination(0));
    ApplyCurrentSet();
  }
  EXPECT_EQ(ReadBytes(Destination(0)), "old 0");
  EXPECT_TRUE(GetFileAttributesA(Destination(0).c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ReadBytes(Destination(1)), Content(1, 1));
  EXPECT_EQ(FilesIn(StartDir).size(), 10u);
}

// A full disk for real: StartDir on the small disk with two pages free. The
// first source does not fit; each later one fits once its old copy is gone.
TEST_F(ApplySetTest, FullDiskKeepsTheOldDestinationAndTheOtherRowsGoOn) {
  const char* small_disk = test::SmallDisk();
  ASSERT_NE(small_disk, nullptr) << test::kNoSmallDisk;
  test::ScratchFolder small(small_disk);
  // Must come before StartDir moves, so that the sources take no room on the small disk.
  MakeSet(1, "one");  // in the build tree's folder
  const std::string big = InStart("big.src");
  WriteBytes(big, std::string(40000, 'b'));
  SetAt(1)[Field::CorrectImage].Assign(big);
  StartDir = small.Dir();
  const std::string old_first(3000, 'o');
  WriteBytes(Destination(0), old_first);
  for (int row = 1; row < 5; ++row) WriteBytes(Destination(row), "old " + std::to_string(row));
  // The old destinations are already written, so the two free pages are what apply has to work
  // with. The macro is needed because a fatal failure inside the helper would return only from the
  // helper.
  ASSERT_NO_FATAL_FAILURE(test::FillDiskLeaving(StartDir, 2));

  EXPECT_FALSE(ApplyCurrentSet());

  // Compared inside EXPECT_TRUE so that a failure does not print 3000 characters.
  EXPECT_TRUE(ReadBytes(Destination(0)) == old_first) << "maru1.bmp changed";
  for (int row = 1; row < 5; ++row) EXPECT_EQ(ReadBytes(Destination(row)), Content(1, row));
  // The whole listing is checked: besides the filler and the five destinations, no partly written
  // copy of the big source may stay behind.
  EXPECT_EQ(FilesIn(StartDir), (std::vector<std::string>{"batu1.bmp", "batu1.wav", "filler",
                                                         "maru1.bmp", "maru1.wav", "mascot.bmp"}));
}

TEST_F(ApplySetTest, CurrentSetZeroAppliesTheTemplate) {
  MakeSet(0, "template");
  // Set 1 is filled as well, so falling back to it when CurrentSet is 0 would show in the
  // contents.
  MakeSet(1, "one");
  CurrentSet = 0;

  EXPECT_TRUE(ApplyCurrentSet());

  for (int row = 0; row < 5; ++row) EXPECT_EQ(ReadBytes(Destination(row)), Content(0, row));
}

// What a run with no window turns into its exit code: a row that names no
// file, or names its own destination, is in effect as it stands.
TEST_F(ApplySetTest, TellsWhetherEveryRowThatNamesAFileIsInEffect) {
  struct Case {
    const char* name;
    std::array<const char*, 5> sources;  // "" names no file; "*" the row's own source
    bool inEffect;
  };
  const Case cases[] = {
      {"all five", {"*", "*", "*", "*", "*"}, true},
      {"none named", {"", "", "", "", ""}, true},
      {"some named", {"", "*", "", "*", ""}, true},
      {"own destination", {"maru1.bmp", "*", "*", "*", "*"}, true},
      {"one missing", {"*", "*", "*", "missing.wav", "*"}, false},
      {"one a folder", {"*", "*", "*", "*", "a folder"}, false},
      {"missing among none", {"", "", "missing.bmp", "", ""}, false},
  };
  CreateDirectoryA(InStart("a folder").c_str(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives all five fields their own sources again, undoing what the previous case assigned.
    MakeSet(1, "one");
    for (int row = 0; row < 5; ++row) {
      // Wrapped in std::string to compare the text; two const char* would compare as addresses.
      if (std::string(c.sources[row]) != "*") SetAt(1)[kSources[row]].Assign(c.sources[row]);
    }
    MakeOldDestinations();
    EXPECT_EQ(ApplyCurrentSet(), c.inEffect);
  }
}

// Sources that cannot be copied must not cost the destination its old file.
TEST_F(ApplySetTest, SourceThatCannotBeReadLeavesTheOldDestination) {
  CreateDirectoryA(InStart("a folder").c_str(), nullptr);
  WriteBytes(InStart("locked.bmp"), "locked");
  HeldOpen lock(InStart("locked.bmp"));
  SetAt(1)[Field::CorrectImage].Assign("");
  SetAt(1)[Field::CorrectSound].Assign(InStart("missing.wav"));
  SetAt(1)[Field::WrongImage].Assign(InStart("locked.bmp"));
  SetAt(1)[Field::WrongSound].Assign(InStart("a folder"));
  SetAt(1)[Field::NormalImage].Assign("missing.bmp");
  MakeOldDestinations();

  EXPECT_FALSE(ApplyCurrentSet());

  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(ReadBytes(Destination(row)), "old " + std::to_string(row)) << kDestinations[row];
  }
}

TEST_F(ApplySetTest, SourceThatIsItsOwnDestinationSurvives) {
  MakeOldDestinations();
  std::string upper = folder_.Path() + "\\MARU1.WAV";
  std::string dotted = folder_.Path() + "\\.\\batu1.bmp";
  std::string parent = folder_.Path() + "\\..\\";
  // Goes up and back down through the folder's own last component: for a folder C:\t\x this gives
  // C:\t\x\..\x\batu1.wav. Comparing the path texts alone would not see that it is the destination
  // itself.
  parent += folder_.Path().substr(folder_.Path().rfind('\\') + 1) + "\\batu1.wav";
  SetAt(1)[Field::CorrectImage].Assign("maru1.bmp");
  SetAt(1)[Field::CorrectSound].Assign(upper);
  SetAt(1)[Field::WrongImage].Assign(dotted);
  SetAt(1)[Field::WrongSound].Assign(parent);
  SetAt(1)[Field::NormalImage].Assign("Mascot.BMP");

  EXPECT_TRUE(ApplyCurrentSet());

  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(ReadBytes(Destination(row)), "old " + std::to_string(row)) << kDestinations[row];
  }
}

// Wine run as root copies over a read-only file that Windows refuses; the
// attribute left behind shows whether the old copy was really replaced.
TEST_F(ApplySetTest, ReadOnlySourceDoesNotBlockLaterApplies) {
  MakeSet(1, "one");
  MakeSet(2, "two");
  for (Field source : kSources) {
    SetFileAttributesA(std::string(SetAt(1)[source].View()).c_str(), FILE_ATTRIBUTE_READONLY);
  }

  // The copies take over the read-only attribute, so the second apply meets five read-only
  // destinations.
  EXPECT_TRUE(ApplyCurrentSet());
  for (int row = 0; row < 5; ++row) {
    EXPECT_TRUE(GetFileAttributesA(Destination(row).c_str()) & FILE_ATTRIBUTE_READONLY);
  }
  CurrentSet = 2;
  EXPECT_TRUE(ApplyCurrentSet());

  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(ReadBytes(Destination(row)), Content(2, row));
    EXPECT_FALSE(GetFileAttributesA(Destination(row).c_str()) & FILE_ATTRIBUTE_READONLY);
  }
}

TEST_F(ApplySetTest, OverLongSourceSkipsOnlyItsRow) {
  MakeSet(1, "one");
  std::string deep = folder_.Path();
  // Each pass adds 27 bytes, so the loop stops between 200 and 226, and "\long.bmp" brings the
  // path to at most 235. That is over the limit for a row yet under MAX_PATH, so the file can
  // really be made and read, as the ASSERT below proves. The folders are made one by one because
  // CreateDirectoryA creates a single level.
  while (deep.size() < 200) {
    deep += "\\abcdefghijklmnopqrstuvwxyz";
    CreateDirectoryA(deep.c_str(), nullptr);
  }
  std::string long_source = deep + "\\long.bmp";
  WriteBytes(long_source, "long");
  ASSERT_EQ(ReadBytes(long_source), "long");
  SetAt(1)[Field::WrongImage].Assign(long_source);
  MakeOldDestinations();

  EXPECT_FALSE(ApplyCurrentSet());

  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(ReadBytes(Destination(row)), row == 2 ? "old 2" : Content(1, row));
  }
}

// A StartDir of 191 bytes puts four destinations at 200 bytes and
// "mascot.bmp" at 201.
TEST_F(ApplySetTest, OverLongDestinationSkipsOnlyItsRow) {
  MakeSet(1, "one");
  std::string start = folder_.Path() + "\\";
  // Pads the folder's path to exactly 190 bytes; the backslash added below makes 191. The scratch
  // path must be shorter than that, or the unsigned subtraction wraps round to a huge length.
  start += std::string(190 - start.size(), 'd');
  ASSERT_TRUE(CreateDirectoryA(start.c_str(), nullptr));
  StartDir = start + "\\";
  ASSERT_EQ(StartDir.size(), 191u);

  EXPECT_FALSE(ApplyCurrentSet());

  for (int row = 0; row < 4; ++row) EXPECT_EQ(ReadBytes(Destination(row)), Content(1, row));
  EXPECT_FALSE(FileExists(Destination(4)));
}

TEST_F(ApplySetTest, RelativeSourceIsFoundInStartDirAfterTheWorkingDirectoryMoved) {
  WriteBytes(InStart("seikai.bmp"), "in the start folder");
  const std::string elsewhere = InStart("elsewhere");
  CreateDirectoryA(elsewhere.c_str(), nullptr);
  WriteBytes(elsewhere + "\\seikai.bmp", "in the folder of the last dialog");
  // Both folders now hold a seikai.bmp, and only the content tells which one was taken. The last
  // check makes sure that the destination did not follow the working directory either.
  SetCurrentDirectoryA(elsewhere.c_str());

  ApplyCurrentSet();

  EXPECT_EQ(ReadBytes(InStart("maru1.bmp")), "in the start folder");
  EXPECT_FALSE(FileExists(elsewhere + "\\maru1.bmp"));
}

// The rule applying and the path boxes share, on the text alone.
TEST_F(ApplySetTest, FieldFilePathPutsRelativePathsInStartDirAndLeavesFullOnesAlone) {
  // The names are bytes in code page 932, where the second byte of a character can equal a
  // backslash. Under another code page the path functions would split them differently and the
  // cases would mean nothing.
  ASSERT_EQ(GetACP(), 932u);
  StartDir = std::string("C:\\") + test::kHyouSo + "\\";
  const std::string hard = test::kHardNames[0].bytes;
  const std::pair<std::string, std::string> cases[] = {
      {"seikai.bmp", StartDir + "seikai.bmp"},
      {hard + ".wav", StartDir + hard + ".wav"},
      {hard + "\\" + hard + ".bmp", StartDir + hard + "\\" + hard + ".bmp"},
      {"D:\\" + hard + "\\a.bmp", "D:\\" + hard + "\\a.bmp"},
      {"\\\\server\\share\\b.wav", "\\\\server\\share\\b.wav"},
      {"\\" + hard + ".mid", "\\" + hard + ".mid"},
  };
  for (const auto& [field, expected] : cases)
    EXPECT_EQ(FieldFilePath(FieldText(field)), expected) << field;
}

// StartDir, the source folder and the sources' names all of one hard name;
// relative sources are found in StartDir after the working directory moved.
class ApplyHardNameTest : public ApplySetTest,
                          public ::testing::WithParamInterface<test::HardName> {};

TEST_P(ApplyHardNameTest, AbsoluteAndRelativeSourcesAreCopiedIntoAStartDirOfThatName) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string name = GetParam().bytes;
  StartDir = folder_.Dir() + name + "\\";
  ASSERT_TRUE(CreateDirectoryA(StartDir.c_str(), nullptr));
  const std::string media = StartDir + name;
  ASSERT_TRUE(CreateDirectoryA(media.c_str(), nullptr));
  SetCurrentDirectoryA(media.c_str());
  for (int row = 0; row < 5; ++row) {
    const std::string file = name + std::to_string(row) + ".src";
    // Rows 1 and 3 are relative and lie in StartDir; rows 0, 2 and 4 are full paths into the media
    // folder.
    const bool relative = row % 2 == 1;
    WriteBytes(relative ? InStart(file) : media + "\\" + file, file + " in " + name);
    // A decoy of the same name in the working directory, with other content, so that resolving
    // against that directory fails the check.
    if (relative) WriteBytes(media + "\\" + file, "in the working directory");
    SetAt(1)[kSources[row]].Assign(relative ? file : media + "\\" + file);
  }
  MakeOldDestinations();

  ApplyCurrentSet();

  for (int row = 0; row < 5; ++row) {
    const std::string file = name + std::to_string(row) + ".src";
    EXPECT_EQ(ReadBytes(Destination(row)), file + " in " + name) << kDestinations[row];
    EXPECT_FALSE(FileExists(media + "\\" + kDestinations[row])) << kDestinations[row];
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ApplyHardNameTest, ::testing::ValuesIn(test::kHardNames),
                         test::HardNameLabel);

// A source path of exactly 200 bytes is still accepted, the same length as the longest
// destinations that OverLongDestinationSkipsOnlyItsRow sees written.
TEST_F(ApplySetTest, SourceOnAMixedPathOfTwoHundredBytesIsCopied) {
  ASSERT_EQ(GetACP(), 932u);
  MakeSet(1, "one");
  const std::string source = test::MixedPath200(folder_.Path(), ".wav");
  ASSERT_EQ(source.size(), 200u);
  WriteBytes(source, "two hundred bytes of path");
  SetAt(1)[Field::WrongSound].Assign(source);

  ApplyCurrentSet();

  EXPECT_EQ(ReadBytes(InStart("batu1.wav")), "two hundred bytes of path");
}

}  // namespace
}  // namespace efx
