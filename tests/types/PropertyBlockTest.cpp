// The property block: accessor words, and the accessors' code joined at
// End Property.
#include "MemberFixture.h"

namespace {

using PropertyBlockTest = MemberTest;

// Checks how an accessor's opening word is sorted into Get or Set, and how a property block is
// opened and closed. BeginProperty looks up a declared property and makes it the current one;
// EndProperty clears it and returns the accessors' code as one block. A property therefore has to
// be declared before its block begins.
TEST_F(PropertyBlockTest, AccessorWordsAreGetOrSetInAnyCase) {
  struct Case {
    const char* word;
    bool isGet;
    bool isSet;
  } cases[] = {{"Get", true, false}, {"get", true, false}, {"SET", false, true}, {"Fetch", false, false}};
  for (const Case& c : cases) {
    // Both flags start true, so a flag left unwritten would show; "Fetch" has to clear both.
    bool isGet = true;
    bool isSet = true;
    ClassifyAccessorWord(Ident(c.word), &isGet, &isSet);
    EXPECT_EQ(isGet, c.isGet) << c.word;
    EXPECT_EQ(isSet, c.isSet) << c.word;
  }
  // The whole loop leaves one error, for the unknown word, and it carries the word as written.
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{91, {"Fetch"}}}));
}

TEST_F(PropertyBlockTest, EndPropertyClosesTheBlockAndJoinsTheAccessorsWithCode) {
  PropertyDeclaration* p = d.Property("P", DataType(kSInt32Type));
  mModule->AddProperty(p);
  SemRef name = Ident("P");
  EXPECT_EQ(BeginProperty(name).Get(), name.Get());
  EXPECT_EQ(mContext.blocks.CurrentProperty(), p);
  SemRef getter = NewSemCode(DataType(kNoType));
  getter->AddLine(Label, Int(1)->GetAddr(), nilTacAddr, nilTacAddr);
  SemRef setter = NewSemCode(DataType(kNoType));
  setter->AddLine(Label, Int(2)->GetAddr(), nilTacAddr, nilTacAddr);
  // The identifier in the middle carries no code. It has to be passed over without ending the
  // join, so that L2 still follows L1.
  SemRef accessors = AppendToList(AppendToList(getter, Ident("noCode")), setter);
  EXPECT_EQ(Golden(EndProperty(name, accessors)), "Label L1, - -> -\nLabel L2, - -> -\n");
  EXPECT_EQ(mContext.blocks.CurrentProperty(), nullptr);
  // An undeclared property opens no block.
  BeginProperty(Ident("Missing"));
  EXPECT_EQ(mContext.blocks.CurrentProperty(), nullptr);
  // The valid block above added no error; this one comes from the undeclared name.
  EXPECT_EQ(Numbers(), (std::vector<int>{11}));
}

}  // namespace
