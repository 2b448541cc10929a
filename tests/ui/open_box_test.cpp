// A path box opened again, with the mouse or from the keyboard: its sound
// plays or its picture is shown at full size, as browsing and the picture
// dialog's preview do, and nothing is stored. F5 applies the set wherever the
// focus is.
#include <windows.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "controls/media_fixtures.h"
#include "form_actions.h"
#include "media_checks.h"
#include "model/effect_set.h"
#include "model/field_file.h"
#include "mouse.h"
#include "support/hard_names.h"
#include "system/app_error.h"
#include "ui/controls/picture_popup.h"

namespace efx::test {
namespace {

enum class How { DoubleClick, F4 };

// The result becomes part of test names, where GoogleTest takes only letters, digits and
// underscores.
const char* NameOf(How how) {
  return how == How::DoubleClick ? "DoubleClick" : "F4";
}

// GoogleTest finds this by argument-dependent lookup and prints the name instead of a bare value.
void PrintTo(How how, std::ostream* os) {
  *os << NameOf(how);
}

// What a path box holds and what opening it must give; picture is the size in pixels and stays
// zero for a sound.
struct BoxCase {
  const char* box;
  Field field;
  const char* defaultName;  // the built-in default: a bare name
  const char* extension;    // of the file given by its full path
  bool sound;
  SIZE picture;
};

// The order matters: later tests pick rows by index (1 and 3 are the sounds), and kAppliedNames
// follows the same order. No two pictures have the same size, so one opened from the wrong row
// fails the size check.
const BoxCase kBoxes[] = {
    {"Edit3", Field::CorrectImage, "seikai.bmp", ".bmp", false, {37, 21}},
    {"Edit4", Field::CorrectSound, "seikai.wav", ".wav", true, {}},
    {"Edit5", Field::WrongImage, "machigai.bmp", ".bmp", false, {23, 41}},
    {"Edit6", Field::WrongSound, "machigai.wav", ".mid", true, {}},
    {"Edit7", Field::NormalImage, "mascotd.bmp", ".bmp", false, {50, 9}},
};

// The extension is passed in because a row can need two kinds of file: Edit6 has a .wav as its
// default name and a .mid as its full path. Pictures ignore it.
std::string MediaBytes(const BoxCase& c, const std::string& extension) {
  if (!c.sound) return BitmapBytes(c.picture.cx, c.picture.cy);
  return extension == ".mid" ? MidiBytes() : WaveBytes(3000);
}

// The stored table together with the text on screen, so a change to either one alone is noticed.
struct Shown {
  SetTableArray table;
  std::string boxes[kFieldCount];
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Owned by the form: the popups of earlier tests went with their forms.
HWND PopupOf(HWND owner, int* count = nullptr) {
  HWND found = nullptr;
  int n = 0;
  // With no parent given, FindWindowExW walks the top-level windows, each call going on after the
  // window found last. Hidden windows and those of other owners are passed over; if several match,
  // the last one is returned and count tells how many.
  for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, ui::kPicturePopupClass, nullptr));) {
    if (GetWindow(w, GW_OWNER) != owner || !IsWindowVisible(w)) continue;
    found = w;
    ++n;
  }
  if (count) *count = n;
  return found;
}

// A client rectangle starts at 0, 0, so its right and bottom are the width and height.
SIZE ClientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.right, r.bottom};
}

// BitmapBytes paints (x, y) from the bottom with red C0, green y*40, blue x*40.
COLORREF PixelShown(HWND popup, int x, int yFromBottom) {
  // Paints what is still waiting to be painted, so that the pixel read below is the picture's.
  UpdateWindow(popup);
  HDC dc = GetDC(popup);
  // Window rows count from the top: in a picture 21 high, 3 from the bottom is row 21 - 1 - 3 =
  // 17.
  COLORREF pixel = GetPixel(dc, x, ClientSize(popup).cy - 1 - yFromBottom);
  ReleaseDC(popup, dc);
  return pixel;
}

class OpenBoxTest : public FormTest {
 protected:
  std::string Make(const std::string& path, const std::string& bytes) {
    WriteBytes(path, bytes);
    return path;
  }
  Shown Snapshot() const {
    Shown s{SetTable, {}};
    for (int f = 0; f < kFieldCount; ++f) s.boxes[f] = FieldBox(*form_, f);
    return s;
  }
  // Fills a field without typing in its box; ShowSet then brings the box in line with the table,
  // so a Snapshot taken afterwards is consistent.
  void Put(Field field, const std::string& text) {
    StoreFieldText(field, text);
    form_->ShowSet(CurrentSet);
  }
  // The double-click is real input at the box's place on the screen, so the form must be visible
  // there and its messages pumped. For F4 the focus is put in the box first, as the key acts on
  // the focused box.
  void Open(How how, const char* box) {
    if (how == How::DoubleClick) {
      DoubleClick(CentreOf(C(box)));
      Pump(Form(), 100);
    } else {
      SetFocus(C(box));
      PressKey(Form(), VK_F4);
      Pump(Form(), 50);
    }
  }
  // Another sound already playing, as after browsing.
  std::string PlayEarlierSound() {
    // The path is returned so that a test can tell from PlayerFile whether this sound is still the
    // one open.
    std::string earlier = Make(folder_.Dir() + "earlier.wav", WaveBytes(3000));
    form_->MediaPlayer1.OpenAndPlay(earlier);
    return earlier;
  }
  using FormTest::Open;
};

// Bare names are found in the start folder although a file dialog has moved
// the working directory, where files of the same names wait; full paths are
// used as they stand, in a folder whose name ends in the byte of "\"; a full
// path whose file is gone is found by its name beside the set file.
enum class Where { DefaultNameInStartDir, FullPathInHardFolder, MovedBesideTheSetFile };

class OpenBoxCaseTest : public OpenBoxTest,
                        public ::testing::WithParamInterface<std::tuple<BoxCase, How, Where>> {
 protected:
  // Sets up the files and the field for one case and returns the path that opening the box is
  // expected to find. It works on CurrentSet, so the set has to be chosen before.
  std::string Prepare(const BoxCase& c, Where where) {
    if (where == Where::DefaultNameInStartDir) {
      std::string moved = folder_.Dir() + "moved";
      CreateDirectoryA(moved.c_str(), nullptr);
      // The file that must not be found: its picture is 5 by 5, unlike any in kBoxes, and a sound
      // is told apart by its path.
      Make(moved + "\\" + c.defaultName, c.sound ? WaveBytes(500) : BitmapBytes(5, 5));
      SetCurrentDirectoryA(moved.c_str());
      // The case relies on the set still holding the built-in bare name; nothing is stored here.
      EXPECT_EQ(SetAt(CurrentSet)[c.field].View(), c.defaultName);
      // ".wav" fits both sound rows, whose default names end in it.
      return Make(folder_.Dir() + c.defaultName, MediaBytes(c, ".wav"));
    }
    std::string folder = folder_.Dir() + kHyouSo;
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string path =
        Make(folder + "\\" + kHardNames[0].bytes + c.extension, MediaBytes(c, c.extension));
    if (where == Where::MovedBesideTheSetFile) {
      // Stands in for having loaded a set file from this folder; the value ends in a backslash.
      SetFileFolder = folder + "\\";
      Put(c.field, std::string("C:\\gone\\") + kHardNames[0].bytes + c.extension);
    } else {
      Put(c.field, path);
    }
    return path;
  }
};

TEST_P(OpenBoxCaseTest, PlaysTheSoundOrShowsThePictureAtItsSizeAndStoresNothing) {
  // The hard names are bytes of code page 932; under another ANSI code page they would stand for
  // other characters.
  ASSERT_EQ(GetACP(), 932u);
  auto [c, how, where] = GetParam();
  Open();
  form_->SpinEdit1.SetValue(4);
  std::string path = Prepare(c, where);
  // The earlier sound starts after the files are ready and before the snapshot, so whatever
  // differs later comes from opening the box.
  std::string earlier = PlayEarlierSound();
  Shown before = Snapshot();
  ErrorBoxWatcher errors;

  Open(how, c.box);

  EXPECT_TRUE(Snapshot() == before) << "the table or a box changed";
  EXPECT_EQ(errors.Count(), 0) << errors.Last().text;
  // Holds for both kinds: a picture leaves the earlier sound open, a sound replaces it.
  ASSERT_TRUE(form_->MediaPlayer1.IsOpen());
  unsigned device = form_->MediaPlayer1.DeviceId();
  int popups = 0;
  HWND popup = PopupOf(Form(), &popups);
  if (!c.sound) {
    ASSERT_EQ(popups, 1) << "no full-size picture";
    EXPECT_EQ(TextOf(popup), Wide(path));
    SIZE size = ClientSize(popup);
    EXPECT_EQ(size.cx, c.picture.cx);
    EXPECT_EQ(size.cy, c.picture.cy);
    // By the formula above, (1, 0) gives green 0 and blue 40, and (2, 3) gives green 120 and blue
    // 80. Unequal x and y would show up a picture that is flipped or has its axes swapped.
    EXPECT_EQ(PixelShown(popup, 1, 0), RGB(0xC0, 0, 40));
    EXPECT_EQ(PixelShown(popup, 2, 3), RGB(0xC0, 120, 80));
    EXPECT_EQ(PlayerFile(device), earlier) << "a picture is not played";
    PressKey(Form(), VK_ESCAPE);
    EXPECT_FALSE(IsWindow(popup)) << "Escape closes the picture";
  } else {
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(PlayerFile(device), path);
    bool midi = path.ends_with(".mid");
    // The device type shows that the file went to the right player: the sequencer for .mid, wave
    // audio for .wav.
    EXPECT_EQ(DeviceType(device), midi ? MCI_DEVTYPE_SEQUENCER : MCI_DEVTYPE_WAVEFORM_AUDIO);
    EXPECT_EQ(PlayerMode(device), static_cast<DWORD>(MCI_MODE_PLAY));
  }
  // Closing the popup and returning the focus may take some messages, so they are let through
  // first.
  Pump(Form(), 50);
  EXPECT_EQ(GetFocus(), C(c.box)) << "the focus is back in the box";
}

const char* NameOf(Where where) {
  switch (where) {
    case Where::DefaultNameInStartDir:
      return "DefaultName";
    case Where::FullPathInHardFolder:
      return "HardPath";
    case Where::MovedBesideTheSetFile:
      break;
  }
  return "MovedBesideSetFile";
}

// Says which box and which way of opening; where the file lies is seen in the test's name from
// CaseName.
void PrintTo(const std::tuple<BoxCase, How, Where>& p, std::ostream* os) {
  *os << std::get<0>(p).box << " " << NameOf(std::get<1>(p));
}

// Joins the three parts into a name unique within the suite, such as Edit3DoubleClickDefaultName.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<BoxCase, How, Where>>& info) {
  return std::string(std::get<0>(info.param).box) + NameOf(std::get<1>(info.param)) +
         NameOf(std::get<2>(info.param));
}

// Five boxes, two ways and two places make 20 tests; the third place is covered by the Moved
// suite.
INSTANTIATE_TEST_SUITE_P(Boxes, OpenBoxCaseTest,
                         ::testing::Combine(::testing::ValuesIn(kBoxes),
                                            ::testing::Values(How::DoubleClick, How::F4),
                                            ::testing::Values(Where::DefaultNameInStartDir,
                                                              Where::FullPathInHardFolder)),
                         CaseName);

// Where a moved file is found depends on neither the box nor the key: a
// sound and a picture, each opened one way.
INSTANTIATE_TEST_SUITE_P(
    Moved, OpenBoxCaseTest,
    ::testing::Values(std::tuple(kBoxes[1], How::DoubleClick, Where::MovedBesideTheSetFile),
                      std::tuple(kBoxes[4], How::F4, Where::MovedBesideTheSetFile)),
    CaseName);

// The int is an index into kBoxes.
class DamagedSoundTest : public OpenBoxTest,
                         public ::testing::WithParamInterface<std::tuple<int, How>> {};

TEST_P(DamagedSoundTest, IsReportedAsBrowsingReportsItAndNothingIsStored) {
  const BoxCase& c = kBoxes[std::get<0>(GetParam())];
  Open();
  // The length is given because of the zero bytes. The header itself is well formed: 0x10 = 16 is
  // what follows the first 8 of the 24 bytes. After WAVE there is only junk, no format and no
  // samples.
  std::string damaged =
      Make(folder_.Dir() + "damaged.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24));
  // The expected text is asked from the media layer itself, so the test holds in any language of
  // Windows. It also proves that the file really cannot be opened.
  std::wstring complaint = MediaLayerComplaint(damaged);
  ASSERT_FALSE(complaint.empty()) << "the media layer opened the damaged file";
  Put(c.field, damaged);
  PlayEarlierSound();
  Shown before = Snapshot();
  {
    ErrorBoxWatcher watcher;
    Open(std::get<1>(GetParam()), c.box);
    ASSERT_EQ(watcher.Count(), 1);
    EXPECT_EQ(watcher.Last().caption, kAppTitle);
    EXPECT_EQ(watcher.Last().text, ReportText(complaint));
    EXPECT_TRUE(watcher.Last().okOnly);
    EXPECT_TRUE(watcher.Last().errorIcon);
  }
  EXPECT_TRUE(Snapshot() == before);
  // Unlike an empty field or an unreadable picture, a damaged sound costs the sound that was
  // playing.
  EXPECT_FALSE(form_->MediaPlayer1.IsOpen()) << "the earlier sound is closed, as browsing does";
  EXPECT_TRUE(IsWindow(Form()));
}

// Rows 1 and 3 of kBoxes are the sound boxes, Edit4 and Edit6.
INSTANTIATE_TEST_SUITE_P(SoundBoxes, DamagedSoundTest,
                         ::testing::Combine(::testing::Values(1, 3),
                                            ::testing::Values(How::DoubleClick, How::F4)),
                         [](const auto& info) {
                           return std::string(kBoxes[std::get<0>(info.param)].box) +
                                  NameOf(std::get<1>(info.param));
                         });

// An empty field, or a picture that cannot be read: nothing is played, shown
// or reported.
struct NothingCase {
  const char* label;
  // An index into kBoxes.
  int box;
  const char* content;  // nullptr: the field is empty
};

void PrintTo(const NothingCase& c, std::ostream* os) {
  *os << c.label;
}

class NothingTest : public OpenBoxTest,
                    public ::testing::WithParamInterface<std::tuple<NothingCase, How>> {};

TEST_P(NothingTest, NothingIsPlayedShownOrReported) {
  auto [n, how] = GetParam();
  const BoxCase& c = kBoxes[n.box];
  Open();
  // No file is made for an empty field; otherwise the content is written under a .bmp name, so it
  // fails only when it is read as a picture.
  std::string text = n.content ? Make(folder_.Dir() + "unreadable.bmp", n.content) : "";
  Put(c.field, text);
  std::string earlier = PlayEarlierSound();
  // Kept to compare afterwards: the same device with the same file open means the earlier sound
  // was left alone.
  unsigned device = form_->MediaPlayer1.DeviceId();
  Shown before = Snapshot();
  ErrorBoxWatcher errors;

  Open(how, c.box);

  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(errors.Count(), 0) << errors.Last().text;
  EXPECT_EQ(PopupOf(Form()), nullptr);
  ASSERT_TRUE(form_->MediaPlayer1.IsOpen()) << "the earlier sound was closed";
  EXPECT_EQ(form_->MediaPlayer1.DeviceId(), device);
  EXPECT_EQ(PlayerFile(device), earlier);
  EXPECT_EQ(GetFocus(), C(c.box));
}

// Empty fields are tried in each of the five boxes, unreadable content only in picture boxes; a
// damaged sound is reported, which DamagedSoundTest checks.
const NothingCase kNothing[] = {
    {"EmptyEdit3", 0, nullptr},
    {"EmptyEdit4", 1, nullptr},
    {"EmptyEdit5", 2, nullptr},
    {"EmptyEdit6", 3, nullptr},
    {"EmptyEdit7", 4, nullptr},
    {"DamagedPictureEdit3", 0, "BMjunkjunkjunk"},
    {"TextAsPictureEdit7", 4, "not a picture"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NothingTest,
                         ::testing::Combine(::testing::ValuesIn(kNothing),
                                            ::testing::Values(How::DoubleClick, How::F4)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  NameOf(std::get<1>(info.param));
                         });

TEST_F(OpenBoxTest, TheSetNameBoxAndTheFileNameBoxOpenNothing) {
  Open();
  PlayEarlierSound();
  unsigned device = form_->MediaPlayer1.DeviceId();
  Shown before = Snapshot();
  // These two boxes hold the file name and the set name, not a path field, so neither way of
  // opening may show a picture or change the player.
  for (const char* box : {"Edit1", "Edit2"}) {
    for (How how : {How::DoubleClick, How::F4}) {
      Open(how, box);
      EXPECT_EQ(PopupOf(Form()), nullptr) << box << " " << NameOf(how);
      EXPECT_EQ(form_->MediaPlayer1.DeviceId(), device) << box << " " << NameOf(how);
    }
  }
  EXPECT_TRUE(Snapshot() == before);
}

// The five applied files: content, attributes and time of last writing.
struct Applied {
  std::string bytes[5];
  DWORD attributes[5];
  FILETIME written[5];
  // Written out because FILETIME has no operator==, which a defaulted comparison would need.
  bool operator==(const Applied& other) const {
    for (int i = 0; i < 5; ++i) {
      if (bytes[i] != other.bytes[i] || attributes[i] != other.attributes[i] ||
          CompareFileTime(&written[i], &other.written[i]) != 0) {
        return false;
      }
    }
    return true;
  }
};

// In the order of kBoxes, so that index i is the file made from row i's field: source2.bmp, for
// one, becomes batu1.bmp.
const char* const kAppliedNames[5] = {"maru1.bmp", "maru1.wav", "batu1.bmp", "batu1.wav",
                                      "mascot.bmp"};

// The parameter names the control that has the focus when F5 is pressed.
class ApplyKeyTest : public OpenBoxTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Set 3 names five files of the start folder, one of them read-only.
  void PrepareSet3() {
    // Chosen first, because Put fills the current set.
    form_->SpinEdit1.SetValue(3);
    for (int i = 0; i < 5; ++i) {
      const BoxCase& c = kBoxes[i];
      std::string name = std::string("source") + std::to_string(i) + c.extension;
      Put(c.field, Make(folder_.Dir() + name, MediaBytes(c, c.extension)));
    }
    // A read-only source shows whether both ways of applying treat the attributes alike.
    SetFileAttributesA((folder_.Dir() + "source2.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
  }
  // Reads the applied files and deletes them, so that what is found after F5 cannot be left over
  // from the button.
  Applied Take() {
    Applied a{};
    for (int i = 0; i < 5; ++i) {
      std::string path = folder_.Dir() + kAppliedNames[i];
      WIN32_FILE_ATTRIBUTE_DATA data{};
      // A file that is missing keeps its empty bytes and zeros, and so compares unequal to one
      // that was written.
      if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) continue;
      a.bytes[i] = ReadBytes(path);
      a.attributes[i] = data.dwFileAttributes;
      a.written[i] = data.ftLastWriteTime;
      // DeleteFileA fails on a read-only file. The attributes and time were taken above, before
      // this changes them.
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    }
    return a;
  }
};

TEST_P(ApplyKeyTest, F5GivesTheFilesTheApplyButtonGivesAndTheFocusStays) {
  Open();
  PrepareSet3();
  Click(CentreOf(C("SpeedButton1")), CentreOf(C("SpeedButton1")));
  Pump(Form(), 50);
  Applied byButton = Take();
  // Without these two checks, a button and a key that both did nothing would compare as equal.
  ASSERT_EQ(byButton.bytes[2], ReadBytes(folder_.Dir() + "source2.bmp"));
  ASSERT_NE(byButton.bytes[3], "") << "the button applied nothing";

  HWND focus = C(GetParam());
  SetFocus(focus);
  Shown before = Snapshot();
  // Snapshot does not cover the set selector, so its text is kept separately.
  std::string selector = AnsiTextOf(C("SpinEdit1"));
  // The caption of the question the quit button asks; with the focus on Button1, a key taken as a
  // press would bring it up.
  BoxWatcher questions(L"警告");
  PressKey(Form(), VK_F5);

  EXPECT_TRUE(Take() == byButton);
  EXPECT_EQ(GetFocus(), focus);
  EXPECT_TRUE(Snapshot() == before) << "F5 typed into a box";
  EXPECT_EQ(AnsiTextOf(C("SpinEdit1")), selector);
  EXPECT_EQ(questions.Count(), 0) << "F5 pressed the focused button";
}

// A path box, the set name box, the set selector and two buttons: controls that handle keys in
// different ways.
INSTANTIATE_TEST_SUITE_P(FocusOn, ApplyKeyTest,
                         ::testing::Values("Edit5", "Edit2", "SpinEdit1", "Button1", "Button17"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace efx::test
