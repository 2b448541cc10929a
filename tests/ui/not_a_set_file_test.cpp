// A file that plainly is no set file, chosen with 読込み or dropped on the
// real window, is refused with one box; the table and the file name stay.
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/media_fixtures.h"
#include "form_actions.h"
#include "model/effect_set.h"
#include "setfile/set_file.h"
#include "support/hard_names.h"
#include "support/test_media.h"

namespace efx::test {
namespace {

// One file to offer: the refusal test puts a hard name before name, the encoding test uses name as
// it stands.
struct NotASetFile {
  const char* name;
  std::string bytes;
};

std::string Copied(const std::string& media) {
  return ReadBytes(TestMedia(media));
}

// Set 1's name on the seventh line, after the template's six, in an encoding.
std::string SetOneNamed(const std::string& mark, const std::string& lineEnd,
                        const std::string& name) {
  // The parts are joined as raw bytes, so mark, lineEnd and name must already be in one encoding.
  std::string bytes = mark;
  for (int line = 0; line < 6; ++line) bytes += lineEnd;
  return bytes + name + lineEnd;
}

class NotASetFileTest : public FormTest {
 protected:
  std::string Path(const std::string& name) const { return folder_.Dir() + name; }
  void Drop(const std::string& path) { DropOnForm(Form(), path); }
};

TEST_F(NotASetFileTest, APictureSoundZipOrBinaryFileIsRefusedAndNothingChanges) {
  // Each row has the extension of a set file, so only the content can give it away.
  const NotASetFile files[] = {
      {"random.nam", std::string("set\0\x01\x02\xff\xfe junk", 16)},
      {"photo.nam", Copied("photo.jpg")},
      {"alpha.nam", Copied("alpha.png")},
      {"anim.nam", Copied("anim.gif")},
      {"sound.nam", WaveBytes(100)},
      {"stereo.nam", Copied("stereo.mp3")},
      {"voice.nam", Copied("voice.m4a")},
      {"pack.nam", Copied("packs\\explorer.zip")},
  };
  // A recorded set file is loaded at the start, so the table holds something a wrong load would
  // visibly replace: set 1 is called "mine".
  WriteBytes(Path("mine.nam"), SetOneNamed("", "\r\n", "mine"));
  WriteBytes(Path("teacher.ini"), "[TEACHERFILE]\r\nteachername=" + Path("mine.nam") + "\r\n");
  Open();
  const SetTableArray before = SetTable;
  for (const NotASetFile& file : files) {
    for (bool dropped : {false, true}) {
      SCOPED_TRACE(std::string(file.name) + (dropped ? ", dropped" : ", 読込み"));
      // The hard name goes in front, so the path in the box and the path opened are tested with
      // its bytes too.
      const std::string path = Path(std::string(kHardNames[0].bytes) + file.name);
      WriteBytes(path, file.bytes);
      ErrorBoxWatcher boxes;
      if (dropped) {
        Drop(path);
      } else {
        PressAndChoose(C("Button4"), path);
      }
      Pump(Form(), 50);
      ASSERT_EQ(boxes.Count(), 1);
      // Position 0: the message has to begin with the full path, not merely contain it.
      EXPECT_EQ(boxes.Last().text.find(Wide(path)), 0u) << Ansi(boxes.Last().text);
      EXPECT_NE(boxes.Last().text.find(L"設定ファイル（.nam）ではありません"), std::wstring::npos);
      // The table, the stored file name and the two boxes are checked separately, since any of
      // them could change without the others.
      EXPECT_TRUE(SetTable == before);
      EXPECT_EQ(SetFileName, Path("mine.nam"));
      EXPECT_EQ(AnsiTextOf(C("Edit1")), Path("mine.nam"));
      EXPECT_EQ(AnsiTextOf(C("Edit2")), "mine");
    }
  }
}

// Text in every encoding a set file comes in still loads.
TEST_F(NotASetFileTest, SetFilesInEveryEncodingStillLoad) {
  // The lengths are given because these line ends contain zero bytes, at which a plain C string
  // would stop.
  const std::string crlf16le("\r\0\n\0", 4), crlf16be("\0\r\0\n", 4);
  // The four rows write the same name, the first without a mark, so one expected text serves for
  // them.
  const NotASetFile files[] = {
      {"sjis.nam", SetOneNamed("", "\r\n", "\x83\x5c\x83\x74\x83\x67")},
      {"utf8.nam", SetOneNamed("\xEF\xBB\xBF", "\r\n", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88")},
      {"utf16le.nam", SetOneNamed("\xFF\xFE", crlf16le, "\xBD\x30\xD5\x30\xC8\x30")},
      {"utf16be.nam", SetOneNamed("\xFE\xFF", crlf16be, "\x30\xBD\x30\xD5\x30\xC8")},
  };
  Open();
  for (const NotASetFile& file : files) {
    SCOPED_TRACE(file.name);
    WriteBytes(Path(file.name), file.bytes);
    ErrorBoxWatcher boxes;
    PressAndChoose(C("Button4"), Path(file.name));
    EXPECT_EQ(boxes.Count(), 0);
    // Edit2 reads the same after each row, so the file name is what shows that this row's file was
    // taken.
    EXPECT_EQ(SetFileName, Path(file.name));
    EXPECT_EQ(AnsiTextOf(C("Edit2")), "\x83\x5c\x83\x74\x83\x67");
  }
}

}  // namespace
}  // namespace efx::test
