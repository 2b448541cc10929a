// Applying a set of pictures and sounds as teachers have them: what the drill
// cannot read is decoded and written as a bitmap or a wave file, the rest is
// copied byte for byte, and what cannot be decoded leaves the old file.
#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "controls/media_fixtures.h"
#include "model/apply_set.h"
#include "model/effect_set.h"
#include "model/start_dir.h"
#include "support/scratch_folder.h"
#include "support/test_media.h"

namespace efx::test {
namespace {

constexpr std::array<Field, 5> kRows = {Field::CorrectImage, Field::CorrectSound, Field::WrongImage,
                                        Field::WrongSound, Field::NormalImage};
constexpr std::array<const char*, 5> kDestinations = {"maru1.bmp", "maru1.wav", "batu1.bmp",
                                                      "batu1.wav", "mascot.bmp"};

struct Point {
  int x, y;
  Rgb colour;
};

// What the destination must hold.
struct Expected {
  enum { Picture, Sound, SameBytes, OldFile } kind;
  int width = 0, height = 0;
  std::vector<Point> points = {};
  int tolerance = 0;
  int rate = 0, channels = 0, samples = 0, samplesPerFrame = 0;
};

Expected Picture(int width, int height, std::vector<Point> points, int tolerance = 0) {
  Expected e{Expected::Picture};
  e.width = width;
  e.height = height;
  e.points = std::move(points);
  e.tolerance = tolerance;
  return e;
}

Expected Sound(int rate, int channels, int samples, int samplesPerFrame) {
  Expected e{Expected::Sound};
  e.rate = rate;
  e.channels = channels;
  e.samples = samples;
  e.samplesPerFrame = samplesPerFrame;
  return e;
}

const Expected kSameBytes{Expected::SameBytes}, kOldFile{Expected::OldFile};

struct MediaCase {
  const char* name;  // a made file's, or one written into the folder
  int row;
  Expected expected;
  std::string bytes = "";         // of a file written into the folder
  const char* bytesOf = nullptr;  // or a made file's, under another name
};

constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kWhite{255, 255, 255};
constexpr Rgb kYellow{255, 255, 0}, kBlack{0, 0, 0}, kGrey{128, 128, 128};

// turnedN.jpg stands upright as viewers show it: its stored quarters a (red),
// b (green), c (blue), d (yellow) in the order upright names them, top left,
// top right, bottom left, bottom right.
Expected Upright(int width, int height, const char* quarters) {
  auto colour = [](char quarter) {
    return quarter == 'a' ? kRed : quarter == 'b' ? kGreen : quarter == 'c' ? kBlue : kYellow;
  };
  const int left = width / 4, right = width * 3 / 4, top = height / 4, bottom = height * 3 / 4;
  return Picture(width, height,
                 {{left, top, colour(quarters[0])},
                  {right, top, colour(quarters[1])},
                  {left, bottom, colour(quarters[2])},
                  {right, bottom, colour(quarters[3])}},
                 24);
}

std::vector<MediaCase> Cases() {
  return {
      {"alpha.png", 0,
       Picture(40, 30, {{5, 5, kRed}, {30, 5, kWhite}, {30, 25, kBlue}, {5, 25, kBlue}})},
      {"photo.jpg", 2, Picture(64, 48, {{8, 24, kRed}, {56, 24, kBlue}, {2, 2, kRed}}, 24)},
      {"anim.gif", 4, Picture(24, 16, {{0, 0, kGreen}, {12, 8, kGreen}, {23, 15, kGreen}})},
      {"turned1.jpg", 0, Upright(80, 40, "abcd")},
      {"turned2.jpg", 2, Upright(80, 40, "badc")},
      {"turned3.jpg", 4, Upright(80, 40, "dcba")},
      {"turned4.jpg", 0, Upright(80, 40, "cdab")},
      {"turned5.jpg", 2, Upright(40, 80, "acbd")},
      {"turned6.jpg", 4, Upright(40, 80, "cadb")},
      {"turned7.jpg", 0, Upright(40, 80, "dbca")},
      {"turned8.jpg", 2, Upright(40, 80, "bdac")},
      // Larger than the 1024 x 768 test display: fitted inside it, shape kept.
      {"big.jpg", 4, Picture(1024, 512, {{200, 256, kRed}, {824, 256, kBlue}, {505, 5, kRed}}, 24)},
      {"bigturned.jpg", 0, Upright(576, 768, "cadb")},
      // turned6.jpg with 8 MB of segments ahead of its frame header.
      {"farframe.jpg", 2, Upright(40, 80, "cadb")},
      // 25000 x 25000 declared: refused before decoding, like a damaged one.
      {"huge.png", 2, kOldFile},
      // 70000 x 2: a row longer than any JPEG's, refused the same way.
      {"long.png", 4, kOldFile},
      // At the limits (201,326,592 pixels, a side of 65535) and one past.
      {"limit.png", 0, Picture(1024, 768, {{0, 0, kBlack}, {1023, 767, kBlack}})},
      // The largest phone photo, decoded whole at 24 bits (600 MB): what the
      // 32-bit exe must hold.
      {"limit.jpg", 2, Picture(1024, 768, {{0, 0, kGrey}, {512, 384, kGrey}, {1023, 767, kGrey}})},
      {"pastlimit.png", 2, kOldFile},
      {"side.png", 4, Picture(1024, 1, {{0, 0, kBlack}, {1023, 0, kBlack}})},
      {"pastside.png", 0, kOldFile},
      // A GIF is decoded frame by frame: its screen is no picture, and every
      // frame counts, as a decoder may hold them all.
      {"bigscreen.gif", 2, Picture(24, 16, {{0, 0, kGreen}, {23, 15, kGreen}})},
      {"hugeframe.gif", 4, kOldFile},
      {"mono.mp3", 1, Sound(22050, 1, 22050, 576)},
      {"stereo.mp3", 3, Sound(44100, 2, 88200, 1152)},
      // MP3s as they come.
      {"stray.mp3", 1, Sound(44100, 2, 88200, 1152)},
      {"crc.mp3", 3, Sound(44100, 2, 88200, 1152)},
      {"joined.mp3", 1, Sound(44100, 2, 2 * 88200 + 2 * 1152, 2 * 1152)},
      // What the system's media framework decodes; AAC may lose its last
      // partial frame, WMA keeps its encoder's delay.
      {"voice.m4a", 3, Sound(44100, 2, 88200, 1024)},
      {"rip.wma", 1, Sound(22050, 1, 22050, 2048)},
      {"tone.flac", 3, Sound(48000, 2, 72000, 0)},
      {"picture.bmp", 0, kSameBytes, BitmapBytes(5, 4)},
      {"sound.wav", 1, kSameBytes, WaveBytes(500)},
      {"tune.mid", 3, kSameBytes, MidiBytes()},
      // A sound is no picture, nor a picture a sound.
      {"an mp3.bmp", 2, kSameBytes, "", "stereo.mp3"},
      {"a png.wav", 1, kSameBytes, "", "alpha.png"},
      {"damaged.png", 4, kOldFile},
      {"damaged.mp3", 3, kOldFile},
      // Containers whose headers break off, refused before the media
      // framework, and a FLAC that reaches it and fails there.
      {"damaged.m4a", 1, kOldFile},
      {"damaged.wma", 3, kOldFile},
      {"damaged.ogg", 3, kOldFile},
      {"damaged.flac", 1, kOldFile},
  };
}

class ApplyMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllSets();
    CurrentSet = 1;
    StartDir = folder_.Dir();
  }
  std::string Destination(int row) const { return StartDir + kDestinations[row]; }
  std::string Old(int row) const { return "old " + std::to_string(row); }
  void MakeOldDestinations() {
    for (int row = 0; row < 5; ++row) WriteBytes(Destination(row), Old(row));
  }
  static bool Made(const MediaCase& c) { return c.bytes.empty() && !c.bytesOf; }
  std::string SourceOf(const MediaCase& c) {
    if (Made(c)) return TestMedia(c.name);
    std::string path = folder_.Dir() + c.name;
    WriteBytes(path, c.bytesOf ? ReadBytes(TestMedia(c.bytesOf)) : c.bytes);
    return path;
  }
  void Check(const MediaCase& c, const std::string& source) const;

  ScratchFolder folder_;
};

void ApplyMediaTest::Check(const MediaCase& c, const std::string& source) const {
  const std::string destination = Destination(c.row);
  const Expected& e = c.expected;
  switch (e.kind) {
    case Expected::Picture: {
      std::optional<Bitmap24> bitmap = Bitmap24::Read(destination);
      ASSERT_TRUE(bitmap) << "no 24-bit bitmap";
      EXPECT_EQ(bitmap->width, e.width);
      EXPECT_EQ(bitmap->height, e.height);
      for (const Point& p : e.points) {
        Rgb got = bitmap->At(p.x, p.y);
        EXPECT_TRUE(Near(got, p.colour, e.tolerance))
            << "at " << p.x << "," << p.y << ": " << got.red << " " << got.green << " " << got.blue;
      }
      HANDLE loaded = LoadImageA(nullptr, destination.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
      EXPECT_NE(loaded, nullptr) << "the system does not read it";
      DeleteObject(loaded);
      break;
    }
    case Expected::Sound: {
      std::optional<Wave> wave = Wave::Read(destination);
      ASSERT_TRUE(wave) << "no wave file";
      EXPECT_EQ(wave->format, 1) << "PCM";
      EXPECT_EQ(wave->bits, 16);
      EXPECT_EQ(wave->rate, e.rate);
      EXPECT_EQ(wave->channels, e.channels);
      EXPECT_NEAR(static_cast<int>(wave->Samples()), e.samples, e.samplesPerFrame);
      EXPECT_GT(wave->loudest, 8000) << "the tone is there";
      break;
    }
    case Expected::SameBytes:
      EXPECT_EQ(ReadBytes(destination), ReadBytes(source));
      break;
    case Expected::OldFile:
      EXPECT_EQ(ReadBytes(destination), Old(c.row));
      break;
  }
}

TEST_F(ApplyMediaTest, EachSourceIsDecodedCopiedOrLeftAsItsContentSays) {
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024) << "the test display";
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 768) << "the test display";
  for (const MediaCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.name) + " into " + kDestinations[c.row]);
    ResetAllSets();
    for (Field row : kRows) SetAt(1)[row].Assign("");
    const std::string source = SourceOf(c);
    SetAt(1)[kRows[c.row]].Assign(source);
    MakeOldDestinations();

    ApplyCurrentSet();

    Check(c, source);
    EXPECT_EQ(SetAt(1)[kRows[c.row]].View(), source) << "the set keeps the chosen path";
    for (int row = 0; row < 5; ++row) {
      if (row == c.row) continue;
      EXPECT_EQ(ReadBytes(Destination(row)), Old(row)) << kDestinations[row];
    }
    for (const std::string& name : FilesIn(StartDir)) EXPECT_NE(name[0], '~') << "left behind";
  }
}

// The damaged rows come first and keep their old files; the later rows go on.
TEST_F(ApplyMediaTest, DamagedRowsKeepTheirOldFilesAndTheLaterRowsAreConverted) {
  SetAt(1)[Field::CorrectImage].Assign(TestMedia("damaged.png"));
  SetAt(1)[Field::CorrectSound].Assign(TestMedia("damaged.mp3"));
  SetAt(1)[Field::WrongImage].Assign(TestMedia("photo.jpg"));
  SetAt(1)[Field::WrongSound].Assign(TestMedia("stereo.mp3"));
  SetAt(1)[Field::NormalImage].Assign(TestMedia("alpha.png"));
  MakeOldDestinations();

  ApplyCurrentSet();

  EXPECT_EQ(ReadBytes(Destination(0)), Old(0));
  EXPECT_EQ(ReadBytes(Destination(1)), Old(1));
  std::optional<Bitmap24> photo = Bitmap24::Read(Destination(2));
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width, 64);
  std::optional<Wave> wave = Wave::Read(Destination(3));
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->channels, 2);
  std::optional<Bitmap24> alpha = Bitmap24::Read(Destination(4));
  ASSERT_TRUE(alpha);
  EXPECT_TRUE(Near(alpha->At(30, 5), kWhite, 0));
  EXPECT_EQ(FilesIn(StartDir).size(), 5u) << "no temporary file is left";
}

// Rows are made side by side, but a row whose source is another row's
// destination reads what that row wrote, as when they were made in order:
// whether the file stood there before or not.
TEST_F(ApplyMediaTest, ARowReadingAnotherRowsDestinationGetsWhatThatRowWrote) {
  for (bool oldThere : {true, false}) {
    for (const std::string& written : {std::string("maru1.bmp"), StartDir + "Maru1.BMP"}) {
      SCOPED_TRACE(written + (oldThere ? ", an old one there" : ", none there yet"));
      for (Field row : kRows) SetAt(1)[row].Assign("");
      SetAt(1)[Field::CorrectImage].Assign(TestMedia("alpha.png"));
      SetAt(1)[Field::WrongImage].Assign(written);
      SetAt(1)[Field::NormalImage].Assign(TestMedia("photo.jpg"));
      for (const std::string& name : FilesIn(StartDir)) DeleteFileA((StartDir + name).c_str());
      if (oldThere) MakeOldDestinations();

      EXPECT_TRUE(ApplyCurrentSet());

      std::optional<Bitmap24> made = Bitmap24::Read(Destination(0));
      ASSERT_TRUE(made);
      EXPECT_EQ(made->width, 40);
      EXPECT_EQ(ReadBytes(Destination(2)), made->bytes);
      std::optional<Bitmap24> photo = Bitmap24::Read(Destination(4));
      ASSERT_TRUE(photo);
      EXPECT_EQ(photo->width, 64);
    }
  }
}

}  // namespace
}  // namespace efx::test
