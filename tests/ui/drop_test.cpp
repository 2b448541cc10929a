// Files dropped from Explorer: the test posts what Explorer posts, a
// WM_DROPFILES with a DROPFILES block of its own making, and the window takes
// it with real files, real sounds and the real media layer.
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/media_fixtures.h"
#include "form_actions.h"
#include "media_checks.h"
#include "model/effect_set.h"
#include "model/field_file.h"
#include "setfile/set_file.h"
#include "support/test_media.h"
#include "system/app_error.h"

namespace efx::test {
namespace {

// Posts file drops to the window and checks what each changes: on a path box the file goes into
// that field of the current set, elsewhere a set file or a pack is loaded, and a folder changes
// nothing. On turns a control into a point in client coordinates, and Drop packs paths and point
// into a block, posts it and runs the message loop. The block then belongs to the window, and
// Drop's result says whether it was freed. The form has to be open first, because both need its
// window.
class DropTest : public FormTest {
 protected:
  std::string Make(const std::string& name, const std::string& bytes) {
    WriteBytes(folder_.Dir() + name, bytes);
    return folder_.Dir() + name;
  }
  std::string Box(int field) const { return FieldBox(*form_, field); }
  // The centre of a control, in the form's client area.
  DropPlace On(const char* control) const {
    RECT r;
    GetWindowRect(C(control), &r);
    // A control from 110 to 190 across and 210 to 230 down has its centre at (150, 220) on the
    // screen; ScreenToClient then takes off the client area's origin.
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(Form(), &at);
    return {at};
  }
  // Posted as Explorer posts it; true once the window has freed the block.
  bool Drop(const std::vector<std::string>& paths, const DropPlace& place) {
    std::vector<std::wstring> wide;
    for (const std::string& path : paths) wide.push_back(Wide(path));
    HGLOBAL block = DropBlock(wide, place);
    PostMessageW(Form(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    // A posted message is handled only when messages are run; before this the block would still be
    // whole.
    Pump(Form(), 50);
    // GlobalFlags answers GMEM_INVALID_HANDLE for a handle that has been freed, which is how the
    // release is seen from outside.
    return GlobalFlags(block) == GMEM_INVALID_HANDLE;
  }
  void SelectSet(int n) { form_->SpinEdit1.SetValue(n); }
};

TEST_F(DropTest, TheWindowAcceptsFilesFromExplorer) {
  Open();
  EXPECT_TRUE(GetWindowLongPtrW(Form(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

struct PathBoxCase {
  const char* box;
  Field field;
  const char* file;
  DWORD device;  // 0: a picture, which is not played
};

void PrintTo(const PathBoxCase& c, std::ostream* os) {
  *os << c.box << " " << c.file;
}

class DropOnPathBoxTest : public DropTest, public ::testing::WithParamInterface<PathBoxCase> {};

TEST_P(DropOnPathBoxTest, StoresTheFileAsTheBoxsBrowseButtonWouldAndShowsIt) {
  const PathBoxCase& c = GetParam();
  Open();
  SelectSet(5);
  ErrorBoxWatcher errors;
  // A sound is already playing, so a picture drop can be seen to leave the player on it and a
  // sound drop to replace it.
  std::string earlier = Make("earlier.wav", WaveBytes(3000));
  form_->MediaPlayer1.OpenAndPlay(earlier);
  // The device column also picks the contents: 0 gives a picture, the sequencer a MIDI file,
  // anything else a wave.
  std::string bytes = c.device == 0                       ? BitmapBytes(4, 3)
                      : c.device == MCI_DEVTYPE_SEQUENCER ? MidiBytes()
                                                          : WaveBytes(3000);
  std::string path = Make(c.file, bytes);
  // Copied before the drop with just the one field changed, so the comparison covers the other 20
  // sets as well.
  SetTableArray expected = SetTable;
  expected[5][c.field] = FieldText(path);

  EXPECT_TRUE(Drop({path}, On(c.box))) << "the drop is released";

  EXPECT_TRUE(SetTable == expected) << "only that field of set 5 changed";
  EXPECT_EQ(Box(static_cast<int>(c.field)), path);
  EXPECT_EQ(CurrentSet, 5);
  EXPECT_EQ(SetFileName, kNoFile);
  ASSERT_TRUE(form_->MediaPlayer1.IsOpen());
  unsigned device = form_->MediaPlayer1.DeviceId();
  if (c.device == 0) {
    EXPECT_EQ(PlayerFile(device), earlier) << "pictures are not played";
  } else {
    EXPECT_EQ(PlayerFile(device), path);
    EXPECT_EQ(DeviceType(device), c.device);
    EXPECT_EQ(PlayerMode(device), static_cast<DWORD>(MCI_MODE_PLAY));
  }
  EXPECT_EQ(errors.Count(), 0) << errors.Last().text;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, DropOnPathBoxTest,
    ::testing::Values(PathBoxCase{"Edit3", Field::CorrectImage, "maru.bmp", 0},
                      PathBoxCase{"Edit4", Field::CorrectSound, "seikai.wav",
                                  MCI_DEVTYPE_WAVEFORM_AUDIO},
                      PathBoxCase{"Edit5", Field::WrongImage, "batu.bmp", 0},
                      PathBoxCase{"Edit6", Field::WrongSound, "wrong.mid", MCI_DEVTYPE_SEQUENCER},
                      PathBoxCase{"Edit7", Field::NormalImage, "normal.bmp", 0}),
    [](const auto& info) { return std::string(info.param.box); });

TEST_F(DropTest, DamagedSoundOnASoundBoxIsReportedAsBrowsingReportsItStoredButNotShown) {
  Open();
  SelectSet(2);
  // The 24 bytes are counted out because the text holds zeros: without the length it would end
  // after RIFF and the byte 0x10. The size 16 is 24 less the 8 bytes before WAVE.
  std::string damaged = Make("damaged.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24));
  std::wstring complaint = MediaLayerComplaint(damaged);
  ASSERT_FALSE(complaint.empty()) << "the media layer opened the damaged file";
  for (auto [box, field] :
       {std::pair{"Edit4", Field::CorrectSound}, {"Edit6", Field::WrongSound}}) {
    SCOPED_TRACE(box);
    std::string shownBefore = Box(static_cast<int>(field));
    ErrorBoxWatcher watcher;
    EXPECT_TRUE(Drop({damaged}, On(box)));
    ASSERT_EQ(watcher.Count(), 1);
    EXPECT_EQ(watcher.Last().caption, kAppTitle);
    EXPECT_EQ(watcher.Last().text, ReportText(complaint));
    EXPECT_TRUE(watcher.Last().okOnly);
    EXPECT_TRUE(watcher.Last().errorIcon);
    EXPECT_EQ(SetAt(2)[field].View(), damaged) << "the path is stored first";
    EXPECT_EQ(Box(static_cast<int>(field)), shownBefore) << "the box is not refreshed";
    EXPECT_FALSE(form_->MediaPlayer1.IsOpen());
  }
  EXPECT_TRUE(IsWindow(Form()));
}

TEST_F(DropTest, Mp3OnASoundBoxIsStoredAndPlayedDecoded) {
  Open();
  std::string mp3 = folder_.Dir() + "seikai.mp3";
  ASSERT_TRUE(CopyFileA(TestMedia("mono.mp3").c_str(), mp3.c_str(), FALSE));
  ErrorBoxWatcher errors;

  EXPECT_TRUE(Drop({mp3}, On("Edit4")));

  EXPECT_EQ(SetAt(1)[Field::CorrectSound].View(), mp3);
  // Checked before the wait: the path is stored and shown whether or not the decoding has
  // finished.
  EXPECT_EQ(Box(2), mp3);
  ASSERT_TRUE(PumpUntilSoundReady());
  ASSERT_TRUE(form_->MediaPlayer1.IsOpen()) << errors.Last().text;
  unsigned device = form_->MediaPlayer1.DeviceId();
  EXPECT_EQ(DeviceType(device), MCI_DEVTYPE_WAVEFORM_AUDIO);
  EXPECT_EQ(PlayerMode(device), static_cast<DWORD>(MCI_MODE_PLAY));
  EXPECT_NEAR(static_cast<int>(PlayerLengthMs(device)), 1000, 30) << "the second of mono.mp3";
  EXPECT_EQ(errors.Count(), 0) << errors.Last().text;
}

// Three kinds of place: a named control, a point in the client area, or the frame. The control is
// tested first and onFrame next, so the point counts only when neither is set.
struct WindowPlace {
  const char* name;
  const char* control;  // nullptr: the point below on the window
  POINT at;             // in the client area
  bool onFrame;         // the title bar instead
};

void PrintTo(const WindowPlace& c, std::ostream* os) {
  *os << c.name;
}

class DropOnWindowTest : public DropTest, public ::testing::WithParamInterface<WindowPlace> {
 protected:
  DropPlace Place(const WindowPlace& c) const {
    if (c.control) return On(c.control);
    if (!c.onFrame) return {c.at};
    RECT r;
    GetWindowRect(Form(), &r);
    // A drop on the frame is given in screen coordinates, which the true flag says. With a window
    // at (50, 80) and a caption of 23 the point is (150, 80 + 11 + 2) = (150, 93).
    return {{r.left + 100, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2}, true};
  }
};

TEST_P(DropOnWindowTest, LoadsTheSetFileAsTheLoadButtonDoesAfterItsDialog) {
  Open();
  SelectSet(4);
  std::string path = Make("dropped.nam", SetFileBytes("d"));

  EXPECT_TRUE(Drop({path}, Place(GetParam())));

  EXPECT_EQ(SetFileName, path);
  EXPECT_EQ(AnsiTextOf(C("Edit1")), path);
  EXPECT_EQ(CurrentSet, 1);
  // The letter passed to SetFileBytes leads each value: d1_0 is field 0 of set 1 and d0_5 field 5
  // of the template.
  for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(Box(f), "d1_" + std::to_string(f));
  EXPECT_EQ(TextOf(C("SpinEdit1")), L"1");
  EXPECT_EQ(SetAt(0)[Field::NormalImage].View(), "d0_5") << "the template comes from the file";
  EXPECT_FALSE(form_->MediaPlayer1.IsOpen());
}

// A pack dropped on the window opens as a set file does; its files are
// found where it was unpacked, the file-name box shows the pack.
TEST_F(DropTest, APackDroppedOnTheWindowOpensWithItsFiles) {
  Open();
  const std::string appData = folder_.Dir() + "appdata";
  // Set before the drop, so the pack is unpacked inside the scratch folder.
  SetEnvironmentVariableA("LOCALAPPDATA", appData.c_str());
  const std::string pack = TestMedia("packs\\explorer.zip");

  EXPECT_TRUE(Drop({pack}, {{4, 200}}));

  SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
  EXPECT_EQ(SetFileName, pack);
  EXPECT_EQ(AnsiTextOf(C("Edit1")), pack);
  EXPECT_EQ(Box(0), "3-2");
  EXPECT_TRUE(IsWindowEnabled(Form())) << "the window answers again";
  // Field 0 is the name, so files start at 1 and the samples at 0: field 1 is compared with
  // explorer-row0.bin, field 5 with explorer-row4.bin.
  for (int f = 1; f < kFieldCount; ++f) {
    const std::string found = FieldFilePath(SetAt(1).fields[f]);
    // Searching backwards from position 0 looks at the start only, so 0 means that the path begins
    // in the unpacking folder.
    EXPECT_EQ(found.rfind(appData + "\\efxtune\\packs\\", 0), 0u) << found;
    EXPECT_EQ(ReadBytes(found),
              ReadBytes(TestMedia("packs\\explorer-row" + std::to_string(f - 1) + ".bin")));
  }
}

INSTANTIATE_TEST_SUITE_P(Places, DropOnWindowTest,
                         ::testing::Values(WindowPlace{"Background", nullptr, {4, 200}, false},
                                           WindowPlace{"SetNameBox", "Edit2", {}, false},
                                           WindowPlace{"FileNameBox", "Edit1", {}, false},
                                           WindowPlace{"BrowseButton", "Button5", {}, false},
                                           WindowPlace{"Selector", "SpinEdit1", {}, false},
                                           WindowPlace{"TitleBar", nullptr, {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropTest, OfSeveralFilesOnlyTheFirstIsTaken) {
  Open();
  std::string first = Make("first.bmp", BitmapBytes(2, 2));
  std::string second = Make("second.bmp", BitmapBytes(3, 3));
  // A set file dropped alone on the window would be loaded; taken here, it would change
  // SetFileName and fail the checks below.
  std::string set = Make("other.nam", SetFileBytes("o"));
  SetTableArray expected = SetTable;
  expected[1][Field::WrongImage] = FieldText(first);

  EXPECT_TRUE(Drop({first, second, set}, On("Edit5")));

  EXPECT_TRUE(SetTable == expected);
  EXPECT_EQ(Box(3), first);
  EXPECT_EQ(SetFileName, kNoFile);
  EXPECT_EQ(AnsiTextOf(C("Edit1")), kNoFile);
}

TEST_F(DropTest, AFolderChangesNothingWhereverItIsDropped) {
  Open();
  SelectSet(3);
  std::string folder = folder_.Dir() + "pictures";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  // Made after the folder it lies in. It is dropped behind the folder to show that the window does
  // not pass on to the next file when the first is no use.
  std::string picture = Make("pictures\\maru.bmp", BitmapBytes(2, 2));
  SetTableArray before = SetTable;
  for (const char* place : {"Edit3", "Edit4", "Panel2"}) {
    SCOPED_TRACE(place);
    ErrorBoxWatcher errors;
    EXPECT_TRUE(Drop({folder, picture}, On(place)));
    EXPECT_TRUE(SetTable == before);
    EXPECT_EQ(Box(1), "seikai.bmp");
    EXPECT_EQ(Box(2), "seikai.wav");
    EXPECT_EQ(SetFileName, kNoFile);
    EXPECT_EQ(AnsiTextOf(C("Edit1")), kNoFile);
    EXPECT_FALSE(form_->MediaPlayer1.IsOpen());
    EXPECT_EQ(errors.Count(), 0);
  }
}

// Kept whole: the box shows it, a save writes it, and the row's file is found
// by it (its short form where the code page cannot spell it).
TEST_F(DropTest, ANameTheAnsiCodePageCannotSpellIsKeptWhole) {
  Open();
  std::wstring folder = Wide(folder_.Dir()) + L"\x0E01\x0E02 pictures";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  std::wstring picture = folder + L"\\maru \U0001F431.bmp";
  HANDLE file = CreateFileW(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // Drop is passed by because it takes narrow paths, in which these names would already be lost.
  HGLOBAL block = DropBlock({picture}, On("Edit7"));
  PostMessageW(Form(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
  Pump(Form(), 50);

  EXPECT_TRUE(SetAt(1)[Field::NormalImage].Said() ==
              std::u16string(picture.begin(), picture.end()));
  EXPECT_EQ(TextOf(C("Edit7")), picture);
  const FieldFile found = LocateRowFile(1, Field::NormalImage);
  EXPECT_EQ(found.place, FieldPlace::Stored);
  // A question mark is what conversion commonly puts for a letter it cannot spell, and no Windows
  // file name can contain one.
  EXPECT_EQ(found.path.find('?'), std::string::npos) << found.path;
  EXPECT_TRUE(FileExists(found.path)) << found.path;
  // The scratch folder's clean-up works with ANSI names.
  DeleteFileW(picture.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace efx::test
