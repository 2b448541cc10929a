// A save that ends in a write error the report gives only by number: the box
// goes on to say what happened in the teacher's words, and her file stays.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "form_actions.h"
#include "setfile/set_file.h"
#include "support/full_disk.h"
#include "system/app_error.h"
#include "ui/controls/error_report.h"

namespace efx::test {
namespace {

using IoErrorWordsTest = FormTest;

TEST_F(IoErrorWordsTest, AFullStickIsSaidAndTheOldFileIsKept) {
  ASSERT_NE(SmallDisk(), nullptr) << kNoSmallDisk;
  ScratchFolder stick(SmallDisk());
  const std::string old = stick.Dir() + "2nen.nam";
  WriteBytes(old, "her old set file\r\n");
  FillDiskLeaving(stick.Dir());
  Open();
  SetWindowTextA(C("Edit2"), "an hour of work");
  ErrorBoxWatcher boxes;

  PressAndChoose(C("Button10"), old);
  Pump(Form(), 50);

  ASSERT_EQ(boxes.Count(), 1);
  const std::wstring& text = boxes.Last().text;
  EXPECT_EQ(text.rfind(L"I/O ｴﾗｰ (112)\n\n", 0), 0u) << Ansi(text);
  EXPECT_NE(text.find(L"ディスク（USB メモリーなど）がいっぱいです。"), std::wstring::npos);
  EXPECT_NE(text.find(L"ファイルは前のまま、変わっていません。"), std::wstring::npos);
  EXPECT_TRUE(boxes.Last().errorIcon);
  EXPECT_EQ(ReadBytes(old), "her old set file\r\n");
}

// An error whose own text says what happened gets nothing more.
TEST_F(IoErrorWordsTest, AnErrorWithItsOwnTextIsShownAsBefore) {
  Open();
  ErrorBoxWatcher boxes;
  try {
    throw IoError(5);
  } catch (const std::exception&) {
    ui::ReportCurrentException();
  }
  ASSERT_EQ(boxes.Count(), 1);
  EXPECT_EQ(boxes.Last().text, L"ﾌｧｲﾙへのｱｸｾｽが拒否されました.");
}

}  // namespace
}  // namespace efx::test
