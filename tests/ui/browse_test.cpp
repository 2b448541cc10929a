// The browse buttons through the real file and picture dialogs, with real
// sounds opened and played by the real media layer.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/media_fixtures.h"
#include "form_actions.h"
#include "media_checks.h"
#include "model/effect_set.h"
#include "support/hard_names.h"
#include "support/test_media.h"
#include "system/app_error.h"
#include "system/wide_path.h"
#include "ui/controls/file_dialog.h"
#include "ui/controls/picture_preview.h"

namespace efx::test {
namespace {

// Presses the form's five browse buttons, answers the dialogs they open, and checks three places
// afterwards: the global set table, the boxes on the form and the state of MediaPlayer1. The
// fixtures put their files into the test's scratch folder and open the form before they press;
// what a dialog shows is gathered in a callback while it is up and compared after it has closed. A
// path reaches the table before a sound is tried in the player, so the failure tests look at table
// and box separately. Sounds that need decoding are ready later, so those tests run the message
// loop before they look at the player.
struct Shown {
  SetTableArray table;
  int currentSet;
  std::string boxes[6];
  bool playerOpen;
  unsigned device;
};

class BrowseTest : public FormTest {
 protected:
  std::string Make(const std::string& name, const std::string& bytes) {
    WriteBytes(folder_.Dir() + name, bytes);
    return folder_.Dir() + name;
  }
  std::string Box(int field) const { return FieldBox(*form_, field); }
  // Copies the globals by value, so a snapshot keeps its values when a later press changes them.
  // The boxes start empty in the initialiser and are filled by the loop; the array needs room for
  // kFieldCount entries.
  Shown Snapshot() const {
    Shown s{SetTable, CurrentSet, {}, form_->MediaPlayer1.IsOpen(), form_->MediaPlayer1.DeviceId()};
    for (int f = 0; f < kFieldCount; ++f) s.boxes[f] = Box(f);
    return s;
  }
  void SelectSet(int n) { form_->SpinEdit1.SetValue(n); }
};

struct BrowseCase {
  const char* button;
  Field field;
};
const BrowseCase kPictureButtons[] = {{"Button5", Field::CorrectImage},
                                      {"Button7", Field::WrongImage},
                                      {"Button9", Field::NormalImage}};
const BrowseCase kSoundButtons[] = {{"Button6", Field::CorrectSound},
                                    {"Button8", Field::WrongSound}};

TEST_F(BrowseTest, CancellingAnyBrowseDialogLeavesTableBoxesAndPlayerAlone) {
  Open();
  SelectSet(4);
  form_->MediaPlayer1.OpenAndPlay(Make("playing.wav", WaveBytes(3000)));
  // Taken once for all five buttons: a change made by one cancelled dialog also fails the rounds
  // after it.
  Shown before = Snapshot();
  for (const char* button : {"Button5", "Button6", "Button7", "Button8", "Button9"}) {
    PressAndCancel(C(button));
    Shown after = Snapshot();
    EXPECT_TRUE(after.table == before.table) << button;
    EXPECT_EQ(after.currentSet, before.currentSet) << button;
    for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(after.boxes[f], before.boxes[f]) << button;
    EXPECT_TRUE(after.playerOpen) << button;
    EXPECT_EQ(after.device, before.device) << button << ": the sound was reopened or closed";
  }
}

TEST_F(BrowseTest, ChosenPictureGoesIntoItsFieldOfTheCurrentSetAndIsShown) {
  Open();
  SelectSet(3);
  // Becomes the expected table: each round writes its own path into this copy, and the comparison
  // after the loop then catches a write to another field or set.
  SetTableArray before = SetTable;
  std::wstring lastChosen;  // the three share one dialog, which opens on it
  for (const BrowseCase& c : kPictureButtons) {
    std::string name = std::string(c.button) + ".bmp";
    std::string path = Make(name, BitmapBytes(4, 3));
    DialogOpening opening;
    PressWithDialog(C(c.button), [&](HWND dialog) {
      opening = Observe(dialog);
      ChooseFile(dialog, Wide(path));
    });
    EXPECT_EQ(opening.firstFilter, L"絵（すべての種類）") << c.button;
    // The first dialog opens with an empty name, the second with Button5.bmp and the third with
    // Button7.bmp; the folder is not part of it.
    EXPECT_EQ(opening.fileName, lastChosen) << c.button;
    lastChosen = Wide(name);
    int f = static_cast<int>(c.field);
    EXPECT_EQ(SetAt(3)[c.field].View(), path) << c.button;
    EXPECT_EQ(Box(f), path) << c.button;
    before[3][c.field] = FieldText(path);
  }
  EXPECT_TRUE(SetTable == before) << "nothing but the three fields of set 3 changed";
  EXPECT_FALSE(form_->MediaPlayer1.IsOpen()) << "pictures are not played";
}

TEST_F(BrowseTest, ChosenSoundIsStoredPlayedThroughTheDeviceOfItsKindAndShown) {
  struct SoundCase {
    BrowseCase browse;
    const char* name;
    std::string bytes;
    DWORD device;
  };
  // The second sound button is used twice, so its field is overwritten and the player has to move
  // from the sequencer back to the waveform device.
  const SoundCase cases[] = {
      {kSoundButtons[0], "correct.wav", WaveBytes(2000), MCI_DEVTYPE_WAVEFORM_AUDIO},
      {kSoundButtons[1], "wrong.mid", MidiBytes(), MCI_DEVTYPE_SEQUENCER},
      {kSoundButtons[1], "wrong.wav", WaveBytes(2000), MCI_DEVTYPE_WAVEFORM_AUDIO},
  };
  Open();
  SelectSet(6);
  ErrorBoxWatcher errors;
  std::wstring lastChosen;  // the two share one dialog, which opens on it
  for (const SoundCase& c : cases) {
    std::string path = Make(c.name, c.bytes);
    DialogOpening opening;
    PressWithDialog(C(c.browse.button), [&](HWND dialog) {
      opening = Observe(dialog);
      ChooseFile(dialog, Wide(path));
    });
    EXPECT_EQ(opening.firstFilter, L"音（すべての種類）") << c.name;
    EXPECT_EQ(opening.fileName, lastChosen) << c.name;
    lastChosen = Wide(c.name);
    EXPECT_EQ(SetAt(6)[c.browse.field].View(), path) << c.name;
    EXPECT_EQ(Box(static_cast<int>(c.browse.field)), path) << c.name;
    ASSERT_TRUE(form_->MediaPlayer1.IsOpen()) << c.name;
    EXPECT_EQ(DeviceType(form_->MediaPlayer1.DeviceId()), c.device) << c.name;
  }
  EXPECT_EQ(errors.Count(), 0) << errors.Last().text;
}

TEST_F(BrowseTest, SoundTheMediaLayerCannotOpenIsReportedStoredButNotShown) {
  Open();
  SelectSet(2);
  // A RIFF header with nothing playable behind it: 4 + 4 + 4 + 12 = 24 bytes, and the size field
  // 0x10 = 16 is the 24 less the first 8. The length is passed because the text holds zero bytes;
  // without it the string would end after the fifth byte.
  std::string damaged = Make("damaged.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24));
  // The expected wording is taken from the media layer itself, so the test holds in whatever
  // language it reports. Empty text means that the file opened, which would leave nothing to test.
  std::wstring complaint = MediaLayerComplaint(damaged);
  ASSERT_FALSE(complaint.empty()) << "the media layer opened the damaged file";
  std::string shownBefore = Box(2);
  {
    ErrorBoxWatcher watcher;
    PressAndChoose(C("Button6"), damaged);
    ASSERT_EQ(watcher.Count(), 1);
    EXPECT_EQ(watcher.Last().caption, kAppTitle);
    EXPECT_EQ(watcher.Last().text, ReportText(complaint));
    EXPECT_TRUE(watcher.Last().okOnly);
    EXPECT_TRUE(watcher.Last().errorIcon);
  }
  EXPECT_EQ(SetAt(2)[Field::CorrectSound].View(), damaged) << "the path is stored first";
  EXPECT_EQ(Box(2), shownBefore) << "the box is not refreshed";
  EXPECT_FALSE(form_->MediaPlayer1.IsOpen());
  EXPECT_TRUE(IsWindow(Form()));
}

TEST_F(BrowseTest, PathLongerThan255BytesIsStoredAsItsFirst255) {
  Open();
  // 258 bytes: past the field's 255, within what the system can open.
  std::string name = std::string(258 - folder_.Dir().size() - 4, 'p') + ".bmp";
  std::string path = Make(name, BitmapBytes(2, 2));
  ASSERT_EQ(path.size(), 258u);
  ASSERT_TRUE(FileExists(path));
  PressAndChoose(C("Button9"), path);
  // The last three bytes are cut: the stored path ends in the dot of .bmp and no longer names the
  // file.
  EXPECT_EQ(SetAt(1)[Field::NormalImage].View(), path.substr(0, 255));
  EXPECT_EQ(Box(5), path.substr(0, 255));
}

// A picture and a sound in a folder of a hard name, each named with it: the
// dialogs give the path, it is stored and shown, and the sound is played
// through the device of its extension.
class BrowseHardPathTest : public BrowseTest {
 protected:
  // Works on set 1, the set shown after Open. A failed ASSERT leaves only this helper, not the
  // calling test, so a caller should have nothing after the call that relies on it.
  void BrowseBoth(const std::string& picture, const std::string& sound) {
    WriteBytes(picture, BitmapBytes(3, 3));
    WriteBytes(sound, WaveBytes(300));
    Open();
    ErrorBoxWatcher errors;
    PressAndChoose(C("Button7"), picture);
    PressWithDialog(C("Button8"), [&](HWND dialog) {
      SelectFilter(dialog, 1);
      ChooseFile(dialog, Wide(sound));
    });
    EXPECT_EQ(SetAt(1)[Field::WrongImage].View(), picture);
    EXPECT_EQ(Box(3), picture);
    EXPECT_EQ(SetAt(1)[Field::WrongSound].View(), sound);
    EXPECT_EQ(Box(4), sound);
    ASSERT_TRUE(form_->MediaPlayer1.IsOpen());
    EXPECT_EQ(DeviceType(form_->MediaPlayer1.DeviceId()), MCI_DEVTYPE_WAVEFORM_AUDIO);
    EXPECT_EQ(errors.Count(), 0) << errors.Last().text;
  }
};

// Separate from its base so that the TEST_F on BrowseHardPathTest runs without a parameter.
class BrowseHardNameTest : public BrowseHardPathTest,
                           public ::testing::WithParamInterface<HardName> {};

TEST_P(BrowseHardNameTest, StoresShowsAndPlaysThePath) {
  // The names are bytes of code page 932; under another one the same bytes would spell other
  // names.
  ASSERT_EQ(GetACP(), 932u);
  const std::string folder = folder_.Dir() + GetParam().bytes;
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string stem = folder + "\\" + GetParam().bytes;
  BrowseBoth(stem + ".bmp", stem + ".wav");
}

INSTANTIATE_TEST_SUITE_P(Names, BrowseHardNameTest, ::testing::ValuesIn(kHardNames), HardNameLabel);

TEST_F(BrowseHardPathTest, StoresShowsAndPlaysAMixedPathOfTwoHundredBytes) {
  ASSERT_EQ(GetACP(), 932u);
  BrowseBoth(MixedPath200(folder_.Path(), ".bmp"), MixedPath200(folder_.Path(), ".wav"));
}

// Pictures and sounds as teachers have them: the dialogs offer them, the
// picture dialog previews them and a chosen MP3 is played, decoded.
class BrowseMediaTest : public BrowseTest {
 protected:
  // An existing copy is overwritten, which the sound test needs: it copies voice.m4a twice in one
  // round and repeats the others in later rounds. EXPECT is used because a fatal assertion cannot
  // stand in a function that returns a value.
  std::string Copy(const char* name) {
    std::string path = folder_.Dir() + name;
    EXPECT_TRUE(CopyFileA(TestMedia(name).c_str(), path.c_str(), FALSE)) << name;
    return path;
  }
  // Selecting is retried because the list may still be filling, and the label is awaited because
  // it may change after the selection. On a timeout the text actually shown is returned, so the
  // caller's comparison fails with it.
  static std::wstring PreviewLabel(HWND dialog, const std::wstring& name,
                                   const std::wstring& expected) {
    WaitUntil([&] { return SelectListItem(dialog, name); });
    HWND label = FindControl(dialog, ui::kPreviewLabelId);
    WaitUntil([&] { return ControlText(label) == expected; });
    return ControlText(label);
  }
};

TEST_F(BrowseMediaTest, PictureDialogOffersPngJpegAndGifShowsTheirSizesAndStoresTheChosenPath) {
  const std::string png = Copy("alpha.png");
  Copy("photo.jpg");
  Copy("anim.gif");
  Copy("damaged.png");
  Open();
  std::vector<std::wstring> filters;
  std::wstring jpeg, gif, damaged;
  PressWithDialog(C("Button9"), [&](HWND dialog) {
    filters = FilterNames(dialog);
    jpeg = PreviewLabel(dialog, L"photo.jpg", L" (64x48)");
    // Between two readable pictures, so the label has to drop 64x48 and then show a size again.
    damaged = PreviewLabel(dialog, L"damaged.png", L"画像:");
    gif = PreviewLabel(dialog, L"anim.gif", L" (24x16)");
    ChooseFile(dialog, Wide(png));
  });
  EXPECT_EQ(filters, (std::vector<std::wstring>{L"絵（すべての種類）", L"ﾋﾞｯﾄﾏｯﾌﾟ（*.bmp)"}));
  EXPECT_EQ(jpeg, L" (64x48)");
  EXPECT_EQ(damaged, L"画像:");
  EXPECT_EQ(gif, L" (24x16)");
  EXPECT_EQ(SetAt(1)[Field::NormalImage].View(), png) << "the path, not a converted copy";
  EXPECT_EQ(Box(5), png);
}

struct ChosenSound {
  const char* name;
  const wchar_t* other;  // listed beside it
  int channels, rate, lengthMs;
};

TEST_F(BrowseMediaTest, ChosenMp3OrRecordingIsStoredAndPlayedFromAWaveDecodedFromIt) {
  for (const ChosenSound& c : {ChosenSound{"stereo.mp3", L"mono.mp3", 2, 44100, 2000},
                               ChosenSound{"voice.m4a", L"rip.wma", 2, 44100, 2000},
                               ChosenSound{"tone.flac", L"voice.m4a", 2, 48000, 1500}}) {
    SCOPED_TRACE(c.name);
    const std::string chosen = Copy(c.name);
    Copy("mono.mp3");
    Copy("rip.wma");
    Copy("voice.m4a");
    Open();
    ErrorBoxWatcher errors;
    std::vector<std::wstring> filters;
    bool otherListed = false;
    std::wstring shownFolder;
    PressWithDialog(C("Button8"), [&](HWND dialog) {
      filters = FilterNames(dialog);
      // Selecting the other file proves that the type the dialog opens on lists that kind too.
      otherListed = WaitUntil([&] { return SelectListItem(dialog, c.other); });
      shownFolder = DialogFolder(dialog);
      ChooseFile(dialog, Wide(chosen));
    });
    EXPECT_EQ(filters, (std::vector<std::wstring>{L"音（すべての種類）", L"wav(*.wav)",
                                                  L"wav,mid(*.wav,*.mid)"}));
    EXPECT_TRUE(otherListed) << "the dialog showed " << shownFolder;
    EXPECT_EQ(SetAt(1)[Field::WrongSound].View(), chosen);
    EXPECT_EQ(Box(4), chosen);
    // The dialog returns before the decoding is sure to be finished; without running messages here
    // the player might not be open yet.
    ASSERT_TRUE(PumpUntilSoundReady());
    ASSERT_TRUE(form_->MediaPlayer1.IsOpen()) << errors.Last().text;
    const unsigned device = form_->MediaPlayer1.DeviceId();
    EXPECT_EQ(DeviceType(device), MCI_DEVTYPE_WAVEFORM_AUDIO);
    EXPECT_EQ(PlayerMode(device), static_cast<DWORD>(MCI_MODE_PLAY));
    // Decoding may add or lose a little: for 2000 ms, 1970 to 2030 pass.
    EXPECT_NEAR(static_cast<int>(PlayerLengthMs(device)), c.lengthMs, 30);
    const std::wstring decoded = form_->MediaPlayer1.DecodedWave();
    // The device holds the decoded wave, while the table and the box keep the chosen file.
    EXPECT_EQ(PlayerFile(device), AnsiPath(decoded));
    std::optional<Wave> wave = Wave::Read(AnsiPath(decoded));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->channels, c.channels);
    EXPECT_EQ(wave->rate, c.rate);

    // The other sound field is used: both share one player, so the new sound replaces the decoded
    // one.
    PressAndChoose(C("Button6"), Make("next.wav", WaveBytes(500)));
    EXPECT_EQ(GetFileAttributesW(decoded.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the decoded wave goes with its sound";
    EXPECT_EQ(errors.Count(), 0) << errors.Last().text;
  }
}

// Whether it decodes is known only once the window has gone on: the box
// already shows the stored path, unlike a wave file the media layer refuses.
TEST_F(BrowseMediaTest, Mp3ThatCannotBeDecodedIsReportedLikeADamagedWaveFile) {
  const std::string damaged = Copy("damaged.mp3");
  // The complaint comes from a damaged wave, since an undecodable MP3 is to be reported in the
  // same words.
  std::wstring complaint =
      MediaLayerComplaint(Make("damaged.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24)));
  ASSERT_FALSE(complaint.empty());
  Open();
  {
    ErrorBoxWatcher watcher;
    PressWithDialog(C("Button6"), [&](HWND dialog) {
      SelectFilter(dialog, 2);
      ChooseFile(dialog, Wide(damaged));
    });
    // Without this wait the watcher could be counted before the failure has been reported.
    ASSERT_TRUE(PumpUntilSoundReady());
    ASSERT_EQ(watcher.Count(), 1);
    EXPECT_EQ(watcher.Last().text, ReportText(complaint));
    EXPECT_TRUE(watcher.Last().errorIcon);
  }
  EXPECT_EQ(SetAt(1)[Field::CorrectSound].View(), damaged);
  EXPECT_EQ(Box(2), damaged);
  EXPECT_FALSE(form_->MediaPlayer1.IsOpen());
  EXPECT_TRUE(form_->MediaPlayer1.DecodedWave().empty());
}

}  // namespace
}  // namespace efx::test
