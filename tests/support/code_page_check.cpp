// Every Windows test executable links this: a test of Japanese names proves
// nothing when Wine runs with another ANSI code page.
#include <windows.h>
#include <gtest/gtest.h>

namespace {

class JapaneseCodePage : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u)
        << "The ANSI code page is not 932 (Shift-JIS). Run the tests with "
           "LANG=ja_JP.UTF-8 and the locale generated (scripts/setup.sh does both).";
  }
};

const testing::Environment* const kCodePageCheck =
    testing::AddGlobalTestEnvironment(new JapaneseCodePage);

}  // namespace
