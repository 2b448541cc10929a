/*
 * Checks the Japanese texts given for numbered I/O errors and the rule that ends a report with a
 * period.
 */
#include "system/app_error.h"

#include <gtest/gtest.h>

namespace efx {
namespace {

TEST(AppErrorTest, IoErrorTextsByNumber) {
  struct Case {
    unsigned long code;
    const wchar_t* text;
  };
  // Numbers without a text of their own, here 112 and 23, fall back to a general one that shows
  // the number.
  const Case cases[] = {
      {2, L"ﾌｧｲﾙが見つかりません"},
      {3, L"不正なﾌｧｲﾙ名です"},
      {4, L"ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"},
      {5, L"ﾌｧｲﾙへのｱｸｾｽが拒否されました"},
      {100, L"ﾌｧｲﾙの末尾以降を読み込みました"},
      {101, L"ﾃﾞｨｽｸがいっぱいです"},
      {106, L"入力値が数値ではありません"},
      {112, L"I/O ｴﾗｰ (112)"},
      {23, L"I/O ｴﾗｰ (23)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IoError(c.code).Message(), c.text) << c.code;
    EXPECT_EQ(IoError(c.code).Code(), c.code);
  }
}

TEST(AppErrorTest, ReportTextAppendsPeriodAfterCharactersAbove0x2E) {
  struct Case {
    const wchar_t* message;
    const wchar_t* report;
  };
  // The case "x/" marks the boundary: '/' is 0x2F, one above the period, so a period is added. An
  // empty message has no last character and stays empty.
  const Case cases[] = {
      {L"I/O ｴﾗｰ (112)", L"I/O ｴﾗｰ (112)"},  // ')' is 0x29
      {L"ﾌｧｲﾙが見つかりません", L"ﾌｧｲﾙが見つかりません."},
      {L"ends with dot.", L"ends with dot."},  // '.' is 0x2E itself
      {L"abc", L"abc."},
      {L"x/", L"x/."},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportText(c.message), c.report);
}

}  // namespace
}  // namespace efx
