/*
 * Checks the global table of effect sets, in which set 0 is the template and CurrentSet chooses
 * the set that the store and copy functions write to. The tests go through resetting the table,
 * storing text into a field, copying one field or a whole set from the template, and numbers
 * outside the table. Table and CurrentSet are shared by the whole program, so the fixture puts
 * both back before each test.
 */
#include "model/effect_set.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace efx {
namespace {

class EffectSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests overwrite sets, the template included, and one leaves CurrentSet outside the table, so
    // without these two lines the results would depend on the order of the tests.
    ResetAllSets();
    CurrentSet = 1;
  }
};

TEST_F(EffectSetTest, ResetGivesEverySetTheDefaultsTemplateIncluded) {
  SetAt(0)[Field::SetName].Assign("mine");
  SetAt(20)[Field::NormalImage].Assign("x.bmp");
  ResetAllSets();
  for (int n = 0; n < kSetCount; ++n) {
    const EffectSet& set = SetAt(n);
    EXPECT_EQ(set[Field::SetName].View(), "default");
    EXPECT_EQ(set[Field::CorrectImage].View(), "seikai.bmp");
    EXPECT_EQ(set[Field::CorrectSound].View(), "seikai.wav");
    EXPECT_EQ(set[Field::WrongImage].View(), "machigai.bmp");
    EXPECT_EQ(set[Field::WrongSound].View(), "machigai.wav");
    EXPECT_EQ(set[Field::NormalImage].View(), "mascotd.bmp");
  }
}

TEST_F(EffectSetTest, StoreCutsByBytesAndKeepsEmpty) {
  std::string long_text(300, 'a');
  // The z is the 255th byte, the last one that may stay, so a cut one byte too early shows as well
  // as one too late.
  long_text[254] = 'z';
  StoreFieldText(Field::CorrectImage, long_text);
  EXPECT_EQ(SetAt(1)[Field::CorrectImage].View(), long_text.substr(0, 255));

  // A double-byte character split by the cut keeps its lead byte only.
  std::string sjis(254, 'b');
  // 254 + 2 bytes make 256, one too many, so the cut falls between the two bytes of the character.
  sjis += "\x95\x5c";
  StoreFieldText(Field::SetName, sjis);
  EXPECT_EQ(SetAt(1)[Field::SetName].View(), sjis.substr(0, 255));

  StoreFieldText(Field::WrongSound, "");
  EXPECT_TRUE(SetAt(1)[Field::WrongSound].View().empty());
  // The neighbouring set still has its default, so the store touched the current set alone.
  EXPECT_EQ(SetAt(2)[Field::WrongSound].View(), "machigai.wav");
}

TEST_F(EffectSetTest, StoreKeepsZeroBytes) {
  // The length is given because a string_view made from the bare literal would end at the zero.
  StoreFieldText(Field::SetName, std::string_view("a\0b", 3));
  EXPECT_EQ(SetAt(1)[Field::SetName].Size(), 3u);
}

TEST_F(EffectSetTest, DefaultsCopyTheLoadedTemplateNotTheBuiltIns) {
  SetAt(0)[Field::WrongImage].Assign("own.bmp");
  SetAt(0)[Field::SetName].Assign("own");
  CurrentSet = 7;
  StoreFieldText(Field::WrongImage, "typed.bmp");
  CopyFieldFromTemplate(Field::WrongImage);
  EXPECT_EQ(SetAt(7)[Field::WrongImage].View(), "own.bmp");
  // Copying one field must leave the set's other fields as they were.
  EXPECT_EQ(SetAt(7)[Field::SetName].View(), "default");
  CopySetFromTemplate();
  EXPECT_EQ(SetAt(7), SetAt(0));
  EXPECT_EQ(SetAt(6)[Field::SetName].View(), "default");
}

TEST_F(EffectSetTest, CopyingOntoTheTemplateItselfChangesNothing) {
  SetAt(0)[Field::SetName].Assign("template");
  // A copy of the whole table, so a change in any set would show and not just one in set 0.
  const SetTableArray before = SetTable;
  CurrentSet = 0;
  CopySetFromTemplate();
  CopyFieldFromTemplate(Field::NormalImage);
  EXPECT_EQ(SetTable, before);
}

TEST_F(EffectSetTest, NoNumberOutsideTheTableReachesIt) {
  // The last number is the smallest int, written as a subtraction because 2147483648 does not fit
  // an int before the minus is applied.
  for (int n : {-1, 21, 99, -2147483647 - 1}) {
    EXPECT_FALSE(IsSetIndex(n));
    EXPECT_THROW(SetAt(n), std::out_of_range) << n;
    // CurrentSet takes a bad number without complaint; the functions that use it must throw before
    // they write.
    CurrentSet = n;
    EXPECT_THROW(StoreFieldText(Field::SetName, "x"), std::out_of_range) << n;
    EXPECT_THROW(CopySetFromTemplate(), std::out_of_range) << n;
  }
}

}  // namespace
}  // namespace efx
