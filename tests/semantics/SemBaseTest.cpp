// Semantic values: ranges, the three joins, clones and temporaries.
#include <gtest/gtest.h>

#include <string>

#include "declarations/SymbolTable.h"
#include "frontend/ParseStart.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"
#include "semantics/SemanticsEntryPoints.h"
#include "support/AssertionCapture.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own context. The parse is
// begun on that context before the scanner starts, and both are done before a test makes its first
// value.
class SemBaseTest : public ::testing::Test {
 protected:
  SemBaseTest() {
    BeginParse(&mContext);
    StartScanning("");
  }
  SrcContext mContext;
};

SemRef Name(const char* text) { return NewSemIdentifier(QUORstring(text)); }
// The characters are copied into the returned string before the temporary from toString() goes
// away, so callers may keep the result.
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
  // A null on either side gives back the other value itself, with no list built around it.
  EXPECT_EQ(AppendToList(SemRef(), a).Get(), a.Get());
  EXPECT_EQ(AppendToList(a, SemRef()).Get(), a.Get());
  SemRef left = AppendToList(a, Name("b"));
  EXPECT_EQ(Text(left), "[a,b]");
  SemRef right = AppendToList(Name("c"), Name("d"));
  SemRef joined = AppendToList(left, right);
  // The left list object survives and takes over the elements of the right one, so references to
  // it see all four names.
  EXPECT_EQ(joined.Get(), left.Get());
  EXPECT_EQ(Text(joined), "[a,b,c,d]");
  // A single value before a list also gives one flat list, not a list nested as the second
  // element.
  EXPECT_EQ(Text(AppendToList(Name("x"), AppendToList(Name("c"), Name("d")))), "[x,c,d]");
}

TEST_F(SemBaseTest, CodeAbsorbsCodeWithItsTemporaries) {
  // Code made with a type starts with one temporary of that type as its result.
  SemRef first = NewSemCode(DataType(kSInt32Type));
  SemRef second = NewSemCode(DataType(kStringType));
  first->AddLine(Nop, nilTacAddr, nilTacAddr, nilTacAddr);
  second->AddLine(Move, nilTacAddr, nilTacAddr, nilTacAddr);
  SemRef joined = AppendToCodeOrList(first, second);
  EXPECT_EQ(joined.Get(), first.Get());
  ASSERT_NE(first->Code()->Head(), nullptr);
  EXPECT_EQ(first->Code()->Head()->next->op, Move);
  // Lines are moved, not copied: after the join the second code is empty and its Move follows the
  // first code's Nop.
  EXPECT_EQ(second->Code()->Head(), nullptr);
  // One temporary comes from each code, those of the first leading. The result type stays that of
  // the first, although a string temporary was added.
  ASSERT_EQ(first->Temporaries()->size(), 2u);
  EXPECT_EQ((*first->Temporaries())[1]->mVariable.mType.GetMainType(), kStringType);
  EXPECT_EQ(first->GetType().GetMainType(), kSInt32Type);
  // A plain value has no lines to absorb code into, so this pair becomes a list instead.
  EXPECT_TRUE(AppendToCodeOrList(NewSemValue(gIntOne), NewSemCode(DataType(kNoType)))->IsList());
}

TEST_F(SemBaseTest, ClonesShareNameOrResultButNotTypeOrLines) {
  SemRef typed = Name("n");
  typed->SetType(DataType(kReal64Type));
  SemRef copy = typed->Clone();
  EXPECT_EQ(Text(copy), "n");
  // The clone keeps the name but starts without the type that was set on the original.
  EXPECT_EQ(copy->GetType().GetMainType(), kNoType);
  SemRef code = NewSemCode(DataType(kSInt32Type));
  code->AddLine(Nop, nilTacAddr, nilTacAddr, nilTacAddr);
  SemRef codeCopy = code->Clone();
  codeCopy->AddLine(Move, nilTacAddr, nilTacAddr, nilTacAddr);
  // The clone has a line list of its own, so the Move added to it must not appear after the
  // original's Nop.
  EXPECT_EQ(code->Code()->Head()->next, nullptr);
  // Both codes name the same temporary as their result, even though their lines are separate.
  EXPECT_EQ(codeCopy->GetAddr(), code->GetAddr());
}

TEST_F(SemBaseTest, InvalidCallsAreReportedNotCrashes) {
  // The capture has to exist before the two calls, so that it receives the assertion each one
  // raises.
  AssertionCapture capture;
  NewSemValue(gIntOne)->SetType(DataType(kSInt32Type));
  NewSemBase()->Append(Name("x"));
  // The count is asserted before the messages are indexed, since a missing one would make the
  // index invalid.
  ASSERT_EQ(capture.Count(), 2u);
  EXPECT_NE(capture.Messages()[0].find("SetType is prohibited on SemValue"), std::string::npos);
}

TEST_F(SemBaseTest, ChainsJoinWholeAndListsTypeEveryElement) {
  SemRef list = AppendToList(Name("a"), Name("b"));
  SemRef chain = AppendToList(Name("c"), Name("d"));
  // The argument is an element with a successor still linked to it, so the whole chain c, d joins,
  // not just c.
  list->Append(chain->Head());
  EXPECT_EQ(Text(list), "[a,b,c,d]");
  // The list's end must now be d. Had it stopped at c, appending e would lose or misplace d.
  list->Append(Name("e"));
  EXPECT_EQ(Text(list), "[a,b,c,d,e]");
  list->SetType(DataType(kStringType));
  // The type set on the list reaches each element, including those that came in as a chain.
  for (SemRef e = list->Head(); e; e = e->Next()) EXPECT_EQ(e->GetType().GetMainType(), kStringType);
  EXPECT_EQ(Text(NewSemList(Name("a"))), "[a]");
}

TEST_F(SemBaseTest, ValuesAnswerForTheirOperandOrResult) {
  // Code without a type gets no temporary, so it has no operand to name.
  SemRef empty = NewSemCode(DataType(kNoType));
  EXPECT_EQ(empty->GetType().GetMainType(), kNoType);
  EXPECT_EQ(empty->GetAddr(), nilTacAddr);
  SemRef constantResult = NewSemCodeWithResult(NewSemValue(gIntOne));
  // The result here is the constant one, yet the code answers zero and is not constant. A caller
  // that asks before folding therefore does not mistake code for a plain constant.
  EXPECT_EQ(constantResult->GetValue().uSInt32, 0);
  EXPECT_FALSE(constantResult->IsConstant());
  EXPECT_FALSE(NewSemValue(nilTacAddr)->IsSymbol());
  EXPECT_EQ(Text(NewSemValue(gIntOne)), "1");
  EXPECT_EQ(Text(NewSemBase()), "<null>");
}

// A dropped value is destroyed by its class tag: each class must give back
// its own block and release what it holds (a chain of values through the
// list, a code's lines, result and spilled temporaries, an identifier's
// name; the leak check of sanitizer builds sees the name's record).
TEST_F(SemBaseTest, DroppedValuesOfEveryClassGiveBackWhatTheyHold) {
  // This holder is built before the counters are read and outlives the inner scope, so its own
  // storage belongs to the baseline.
  SemRef temporaries = NewSemCode(DataType(kNoType));
  for (int i = 0; i < 5; ++i) temporaries->NewTemp(DataType(kSInt32Type), nullptr);
  uint32_t blocks = block_recycler::sPool.outstanding;
  uint32_t lines = block_recycler::sLinePool.outstanding;
  {
    SemRef code = NewSemCodeWithResult(NewSemValue(gIntOne));
    code->AddLine(Nop, nilTacAddr, nilTacAddr, nilTacAddr);
    code->AddLine(Move, gIntOne, nilTacAddr, gIntOne);
    code->Temporaries()->AppendAll(*temporaries->Temporaries());
    SemRef list = AppendToList(Name("held"), code);
    list->Append(NewSemValue(gIntOne));
    // Pool counts during the scope are checked only when blocks are kept. The five values made
    // here (result, code, identifier, list and appended value) need more than four blocks, and the
    // two added lines need two line blocks.
    if (block_recycler::kKeepsBlocks) {
      EXPECT_GT(block_recycler::sPool.outstanding, blocks + 4);
      EXPECT_EQ(block_recycler::sLinePool.outstanding, lines + 2);
    }
  }
  // Leaving the scope dropped the last references, so both counters must be back at the baseline
  // exactly.
  EXPECT_EQ(block_recycler::sPool.outstanding, blocks);
  EXPECT_EQ(block_recycler::sLinePool.outstanding, lines);
}

// Temporaries are named by a process-wide counter in eight hex digits.
TEST_F(SemBaseTest, TemporariesAreNumberedInHex) {
  SemRef code = NewSemCode(DataType(kNoType));
  std::string first = code->NewTemp(DataType(kSInt32Type), nullptr)->GetAddr()->GetName().CString();
  std::string second = code->NewTemp(DataType(kSInt32Type), nullptr)->GetAddr()->GetName().CString();
  ASSERT_GE(first.size(), 8u);
  // Only the last eight characters are the number. The size check above keeps the subtraction from
  // wrapping around.
  uint32_t a = std::stoul(first.substr(first.size() - 8), nullptr, 16);
  uint32_t b = std::stoul(second.substr(second.size() - 8), nullptr, 16);
  // The numbers are consecutive because nothing else makes a temporary between the two calls.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(code->Temporaries()->size(), 2u);
  EXPECT_EQ((*code->Temporaries())[0]->mShowInDebugger, 0);
}

// The operators read types in place only where GetType would copy one
// that lies in an operand; everything else must take the copying path.
TEST_F(SemBaseTest, TypesInPlaceAreTheOperandsOwnOrNone) {
  SemRef constant = NewSemValue(gIntOne);
  SemRef code = NewSemCode(DataType(kStringType));
  SemRef statement = NewSemCode(DataType(kNoType));
  SemRef ofCode = NewSemCodeWithResult(code);
  // A null expectation means that the caller has to ask GetType for a copy.
  struct Case {
    const char* what;
    SemRef value;
    const DataType* inPlace;
  } cases[] = {
      {"constant", constant, &gIntOne->mType},
      {"code of a temporary", code, &code->GetAddr()->mType},
      {"code without a result", statement, nullptr},
      {"code whose result is code", ofCode, nullptr},
      {"identifier", Name("a"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OperandTypeInPlace(*c.value), c.inPlace);
    // Where a pointer is given, the type behind it must equal the copy that GetType returns.
    if (c.inPlace != nullptr) { EXPECT_TRUE(*OperandTypeInPlace(*c.value) == c.value->GetType()); }
  }
  EXPECT_EQ(ValueTypeInPlace(*constant), &gIntOne->mType);
  // This variant answers for plain values only: the same code gives a type in place above, but
  // none here.
  EXPECT_EQ(ValueTypeInPlace(*code), nullptr);
}

// Code's own temporary is no value object: an operator takes it as its
// operand along with the code's lines, and a caller that needs a value gets
// a new one of the temporary over the code's range as it is then.
TEST_F(SemBaseTest, CodeGivesItsTemporaryAsOperandOrAsNewValue) {
  const DataType kInt32(kSInt32Type);
  SourceRange range{4, 2, 4, 9};
  SemRef inner = NewComputedSemCode(kInt32, &range);
  TacAddr* temporary = inner->GetAddr();
  inner->AddLine(Add, gIntOne, gIntOne, temporary);
  inner->ExtendSourceRange(SourceRange{4, 2, 5, 1});
  SemRef value = inner->SoleResultValue();
  ASSERT_TRUE(value);
  EXPECT_EQ(value->GetAddr(), temporary);
  EXPECT_EQ(value->Range().endLine, 5u);
  EXPECT_EQ(inner->Clone()->GetAddr(), temporary);

  SemRef outer = NewComputedSemCode(kInt32, &range);
  // A second reference is passed so that the check below can tell whether the call put another
  // value in its place.
  SemRef operand = inner;
  EXPECT_EQ(ConvertedOperand(operand, kInt32, outer), temporary);
  EXPECT_EQ(operand.Get(), inner.Get());
  // The Add line has moved to the outer code, which now also owns the inner temporary besides its
  // own, making two.
  EXPECT_EQ(inner->Code()->Head(), nullptr);
  ASSERT_NE(outer->Code()->Head(), nullptr);
  EXPECT_EQ(outer->Code()->Head()->result, temporary);
  EXPECT_EQ(outer->Temporaries()->size(), 2u);

  // Of another type, the conversion's temporary is the operand.
  SemRef narrow = NewComputedSemCode(kInt32, &range);
  TacAddr* narrowTemporary = narrow->GetAddr();
  narrow->AddLine(Move, gIntOne, nilTacAddr, narrowTemporary);
  TacAddr* widened = ConvertedOperand(narrow, DataType(kReal64Type), outer);
  EXPECT_NE(widened, narrowTemporary);
  EXPECT_EQ(widened->mType.GetMainType(), kReal64Type);
  ASSERT_NE(outer->Code()->Tail(), nullptr);
  // Convert is the last line and reads the narrow temporary, so the Move that fills that temporary
  // has to come before it.
  EXPECT_EQ(outer->Code()->Tail()->op, Convert);
  EXPECT_EQ(outer->Code()->Tail()->opA, narrowTemporary);
}

}  // namespace
