// Label constants across several blocks of slots: each keeps its number
// and type, none shares storage with another, and all go with the store
// (the sanitizer and valgrind builds see any left behind).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "frontend/LabelConstants.h"

namespace {

TEST(LabelConstantsTest, LabelsInManyBlocksKeepTheirNumbersApart) {
  LabelConstants labels;
  std::set<const TacConstant*> made;
  std::vector<TacConstant*> inOrder;
  for (int32_t number = 1; number <= 600; ++number) {
    TacConstant* label = labels.New(number);
    EXPECT_TRUE(made.insert(label).second) << number;
    inOrder.push_back(label);
  }
  for (int32_t number = 1; number <= 600; ++number) {
    const TacConstant* label = inOrder[number - 1];
    EXPECT_EQ(label->GetValue().uSInt32, number);
    EXPECT_EQ(label->mType.GetMainType(), kSInt32Type);
    EXPECT_TRUE(label->IsConstant());
  }
}

// Labels give up their slots with their blocks; one that took a text
// still releases it (the sanitizer build's leak check sees it otherwise).
TEST(LabelConstantsTest, ALabelThatTookATextReleasesIt) {
  LabelConstants labels;
  labels.New(1);
  TacConstant* texted = labels.New(2);
  texted->mValue.uString = QUORstring("label text");
  labels.New(3);
  EXPECT_EQ(texted->GetValue().uSInt32, 2);
}

}  // namespace
