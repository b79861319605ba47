// Semantic values: ranges, the three joins, clones and temporaries.
#include <gtest/gtest.h>

#include <string>

#include "declarations/SymbolTable.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"
#include "support/AssertionCapture.h"

namespace {

class SemBaseTest : public ::testing::Test {
 protected:
  SemBaseTest() {
    BeginParse(&mContext);
    StartScanning("");
  }
  SrcContext mContext;
};

SemRef Name(const char* text) { return NewSemIdentifier(QUORstring(text)); }
std::string Text(const SemRef& v) { return v->toString().CString(); }

TEST_F(SemBaseTest, MergedRangesTakeTheEarlierStartAndTheLaterEnd) {
  struct Case {
    SourceRange a, b, merged;
  } cases[] = {
      {{3, 5, 3, 9}, {3, -1, 4, 2}, {3, -1, 4, 2}},
      {{7, 4, 7, 10}, {7, 2, 7, -1}, {7, 2, 7, 10}},
      {{9, 1, 9, 1}, {2, 6, 2, 8}, {2, 6, 9, 1}},
  };
  for (const Case& c : cases) {
    SourceRange r = MergeSourceRanges(c.a, c.b);
    EXPECT_EQ(r.startLine, c.merged.startLine);
    EXPECT_EQ(r.startColumn, c.merged.startColumn);
    EXPECT_EQ(r.endLine, c.merged.endLine);
    EXPECT_EQ(r.endColumn, c.merged.endColumn);
  }
}

TEST_F(SemBaseTest, ListJoinsFlattenAndKeepTheLeftList) {
  SemRef a = Name("a");
  EXPECT_EQ(AppendToList(SemRef(), a).Get(), a.Get());
  EXPECT_EQ(AppendToList(a, SemRef()).Get(), a.Get());
  SemRef left = AppendToList(a, Name("b"));
  EXPECT_EQ(Text(left), "[a,b]");
  SemRef right = AppendToList(Name("c"), Name("d"));
  SemRef joined = AppendToList(left, right);
  EXPECT_EQ(joined.Get(), left.Get());
  EXPECT_EQ(Text(joined), "[a,b,c,d]");
  EXPECT_EQ(Text(AppendToList(Name("x"), AppendToList(Name("c"), Name("d")))), "[x,c,d]");
}

TEST_F(SemBaseTest, CodeAbsorbsCodeWithItsTemporaries) {
  SemRef first = NewSemCode(DataType(kSInt32Type));
  SemRef second = NewSemCode(DataType(kStringType));
  first->AddLine(Nop, nilTacAddr, nilTacAddr, nilTacAddr);
  second->AddLine(Move, nilTacAddr, nilTacAddr, nilTacAddr);
  SemRef joined = AppendToCodeOrList(first, second);
  EXPECT_EQ(joined.Get(), first.Get());
  ASSERT_NE(first->Code()->Head(), nullptr);
  EXPECT_EQ(first->Code()->Head()->next->op, Move);
  EXPECT_EQ(second->Code()->Head(), nullptr);
  ASSERT_EQ(first->Temporaries()->size(), 2u);
  EXPECT_EQ((*first->Temporaries())[1]->mVariable.mType.GetMainType(), kStringType);
  EXPECT_EQ(first->GetType().GetMainType(), kSInt32Type);
  EXPECT_TRUE(AppendToCodeOrList(NewSemValue(gIntOne), NewSemCode(DataType(kNoType)))->IsList());
}

TEST_F(SemBaseTest, ClonesShareNameOrResultButNotTypeOrLines) {
  SemRef typed = Name("n");
  typed->SetType(DataType(kReal64Type));
  SemRef copy = typed->Clone();
  EXPECT_EQ(Text(copy), "n");
  EXPECT_EQ(copy->GetType().GetMainType(), kNoType);
  SemRef code = NewSemCode(DataType(kSInt32Type));
  code->AddLine(Nop, nilTacAddr, nilTacAddr, nilTacAddr);
  SemRef codeCopy = code->Clone();
  codeCopy->AddLine(Move, nilTacAddr, nilTacAddr, nilTacAddr);
  EXPECT_EQ(code->Code()->Head()->next, nullptr);
  EXPECT_EQ(codeCopy->GetAddr(), code->GetAddr());
}

TEST_F(SemBaseTest, InvalidCallsAreReportedNotCrashes) {
  AssertionCapture capture;
  NewSemValue(gIntOne)->SetType(DataType(kSInt32Type));
  NewSemBase()->Append(Name("x"));
  ASSERT_EQ(capture.Count(), 2u);
  EXPECT_NE(capture.Messages()[0].find("SetType is prohibited on SemValue"), std::string::npos);
}

}  // namespace
