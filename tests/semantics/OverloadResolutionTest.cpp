// Overload resolution over candidate sets: exact matches, widening,
// defaults, ParamArray, Extends, shadowing, the retained reason and ties.
#include "DeclarationBuilder.h"
#include "SemanticsFixture.h"

namespace {

class OverloadTest : public SemanticsTest {
 protected:
  DataType TInt() { return DataType(kSInt32Type); }
  DataType TDbl() { return DataType(kReal64Type); }
  // The list starts as a null reference and each append returns the list to go on with, so no
  // values give a null list. A single argument can also be passed as it is, without this helper.
  SemRef Args(std::initializer_list<SemRef> values) {
    SemRef list;
    for (const SemRef& v : values) list = AppendToList(list, v);
    return list;
  }
  // Puts the base last so that calls without an object can leave it out. With error null a failure
  // lands in Errors(); with a byte given the reason is read from there.
  MethodDeclaration* Choose(MethodListRef list, SemRef args, uint8_t use = kAllowFunctionResult,
                            uint8_t* error = nullptr, SemRef base = SemRef()) {
    return ResolveOverload(list, base, args, use, error);
  }

  DeclarationBuilder d;
};

TEST_F(OverloadTest, ExactMatchBeatsWideningInEitherOrder) {
  MethodDeclaration* fi = d.Method("f", TInt(), {d.Param("x", TInt())});
  MethodDeclaration* fd = d.Method("f", TInt(), {d.Param("x", TDbl())});
  // Both orders are tried so that the choice cannot come from the position in the list.
  EXPECT_EQ(Choose(d.Candidates({fi, fd}), Int(1)), fi);
  EXPECT_EQ(Choose(d.Candidates({fd, fi}), Int(1)), fi);
  EXPECT_EQ(Choose(d.Candidates({fd, fi}), Real(1.5)), fd);

  uint8_t error = 0;
  // Single matches neither Integer nor Double exactly. Both candidates need one conversion, and
  // the widening to Double is not preferred to the conversion to Integer, so the call is a tie.
  SemRef single = Var("s", DataType(kReal32Type));
  EXPECT_EQ(Choose(d.Candidates({fi, fd}), single, kAllowFunctionResult, &error), nullptr);
  EXPECT_EQ(error, 24);
  // Without an error byte the tie is reported at the current line.
  EXPECT_EQ(Choose(d.Candidates({fi, fd}), single), nullptr);
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{24, {}}}));
}

TEST_F(OverloadTest, OneCandidateAndTheEmptyList) {
  MethodDeclaration* f = d.Method("f", TInt(), {d.Param("x", TInt())});
  EXPECT_EQ(Choose(d.Candidates({f}), Int(1)), f);
  // The same declaration listed twice is one method, not a tie.
  EXPECT_EQ(Choose(d.Candidates({f, f}), Int(1)), f);
  // The byte reads 11 after the empty list, and 9 once a single candidate turns down a String for
  // its Integer.
  uint8_t error = 11;
  EXPECT_EQ(Choose(d.Candidates({}), Int(1), kAllowFunctionResult, &error), nullptr);
  EXPECT_EQ(error, 11);
  EXPECT_EQ(Choose(d.Candidates({f}), Str("x"), kAllowFunctionResult, &error), nullptr);
  EXPECT_EQ(error, 9);
}

// Argument counts against defaults and ParamArrays: the reason, 0 for fit.
TEST_F(OverloadTest, ArgumentCountsWithDefaultsAndParamArray) {
  // Accepts one to three arguments. Fewer give reason 7, more give 6, and a value of the wrong
  // type gives 9 in the rows further down.
  MethodDeclaration* defaults =
      d.Method("f", TInt(), {d.Param("a", TInt()), d.Optional("b", TInt(), 1), d.Optional("c", TInt(), 2)});
  // The ParamArray takes none or any number of values, so there is no upper limit, but each value
  // must still convert to Integer: a String in third place gives 9.
  MethodDeclaration* paramArray = d.Method("g", TInt(), {d.Param("a", TInt()), d.ParamArray("p", TInt())});
  MethodDeclaration* both = d.Method("h", TInt(), {d.Param("a", TInt()), d.Optional("b", TInt(), 1),
                                                  d.ParamArray("p", TInt())});
  // The fixed parameter is filled without an argument and does not count: k(1) sets a, and a
  // second argument is one too many.
  MethodDeclaration* fixed = d.Method("k", TInt(), {d.Fixed("self", TInt(), 7), d.Param("a", TInt())});
  struct Row {
    MethodDeclaration* method;
    std::vector<SemRef> args;
    uint8_t reason;
  } rows[] = {
      {defaults, {}, 7},
      {defaults, {Int(1)}, 0},
      {defaults, {Int(1), Int(2)}, 0},
      {defaults, {Int(1), Int(2), Int(3)}, 0},
      {defaults, {Int(1), Int(2), Int(3), Int(4)}, 6},
      {paramArray, {}, 7},
      {paramArray, {Int(1)}, 0},
      {paramArray, {Int(1), Int(2), Int(3)}, 0},
      {paramArray, {Int(1), Int(2), Int(3), Int(4), Int(5), Int(6)}, 0},
      {paramArray, {Int(1), Int(2), Str("x")}, 9},
      {both, {Int(1)}, 0},
      {both, {Int(1), Int(2)}, 0},
      {both, {Int(1), Int(2), Int(3), Int(4)}, 0},
      {both, {Int(1), Str("x")}, 9},
      {fixed, {Int(1)}, 0},
      {fixed, {Int(1), Int(2)}, 6},
  };
  for (const Row& row : rows) {
    // Fresh for each row. A row without arguments leaves it null, as a call without any does.
    SemRef args;
    for (const SemRef& a : row.args) args = AppendToList(args, a);
    SCOPED_TRACE(row.method->GetName().CString() + std::string(" with ") + std::to_string(row.args.size()));
    EXPECT_EQ(CheckCandidate(row.method, SemRef(), args, kAllowFunctionResult), row.reason);
  }
}

TEST_F(OverloadTest, ResultUseAndTheRetainedReason) {
  MethodDeclaration* sub = d.Method("f", DataType(kNoType), {d.Param("x", TInt())});
  MethodDeclaration* function = d.Method("f", TInt(), {d.Param("x", TInt())});
  // The use of the result is checked for each candidate: a Sub where a value is needed gives 67, a
  // function where none is allowed gives 31.
  EXPECT_EQ(CheckCandidate(sub, SemRef(), Int(1), kRequireFunctionResult), 67);
  EXPECT_EQ(CheckCandidate(function, SemRef(), Int(1), kProhibitFunctionResult), 31);
  // Both take one Integer and would tie, but the wrong kind is rejected before ranking, whichever
  // order they are listed in.
  EXPECT_EQ(Choose(d.Candidates({function, sub}), Int(1), kProhibitFunctionResult), sub);
  EXPECT_EQ(Choose(d.Candidates({sub, function}), Int(1), kRequireFunctionResult), function);

  DataType object = d.Class("C")->GetDataType();
  // Without a base this one is rejected with 11. The next two are rejected with 6 for the surplus
  // argument and 9 for the type.
  MethodDeclaration* instance = d.Method("f", TInt(), {d.Self(object), d.Param("x", TInt())});
  MethodDeclaration* tooMany = d.Method("f", TInt(), {});
  MethodDeclaration* mismatch = d.Method("f", TInt(), {d.Param("x", DataType(kStringType))});
  // Rejections in list order and the reason kept.
  struct Row {
    std::vector<MethodDeclaration*> order;
    uint8_t retained;
  } rows[] = {
      {{sub, mismatch}, 9}, {{mismatch, tooMany}, 9}, {{instance, sub}, 67}, {{sub, instance}, 11},
  };
  // The retained reason is mostly that of the later candidate: 67 then 9 keeps 9, and 11 and 67
  // replace each other. The exception is 9 then 6, which keeps 9, so neither the last nor the
  // largest number may simply be taken.
  for (const Row& row : rows) {
    MethodListRef list(new MethodList);
    for (MethodDeclaration* m : row.order) list->Append(m);
    // Reset for each row, so that a reason from the row before cannot pass for this one's.
    uint8_t error = 0;
    EXPECT_EQ(Choose(list, Int(1), kRequireFunctionResult, &error), nullptr);
    EXPECT_EQ(error, row.retained);
  }
}

TEST_F(OverloadTest, SelfAndExtendsNeedABase) {
  ClassDeclaration* c = d.Class("C");
  MethodDeclaration* instance = d.Method("f", TInt(), {d.Self(c->GetDataType())});
  MethodDeclaration* extension = d.Method("g", TInt(), {d.Param("v", TInt(), ParameterDeclaration::kExtends)});
  SemRef object = Var("o", c->GetDataType());
  // A missing base gives 11 for a Self parameter and for an Extends parameter alike, while a base
  // of the wrong type gives 9.
  EXPECT_EQ(CheckCandidate(instance, SemRef(), SemRef(), kAllowFunctionResult), 11);
  EXPECT_EQ(CheckCandidate(instance, object, SemRef(), kAllowFunctionResult), 0);
  EXPECT_EQ(CheckCandidate(extension, SemRef(), SemRef(), kAllowFunctionResult), 11);
  EXPECT_EQ(CheckCandidate(extension, Int(3), SemRef(), kAllowFunctionResult), 0);
  EXPECT_EQ(CheckCandidate(extension, Str("x"), SemRef(), kAllowFunctionResult), 9);

  // An Extends parameter counts the conversion of its base; a self
  // parameter never does.
  MethodDeclaration* exact = d.Method("g", TInt(), {d.Param("v", TInt(), ParameterDeclaration::kExtends)});
  MethodDeclaration* widened = d.Method("g", TInt(), {d.Param("v", TDbl(), ParameterDeclaration::kExtends)});
  // The base 3 is the only value to rank by: it fits Integer exactly and needs a conversion for
  // Double.
  EXPECT_EQ(Choose(d.Candidates({widened, exact}), SemRef(), kAllowFunctionResult, nullptr, Int(3)), exact);
  SimpleVector<SemRef> none;
  EXPECT_EQ(CountConversionSteps(instance, object, none), 0u);
}

TEST_F(OverloadTest, ASubclassMethodShadowsItsSuperclassMethod) {
  ClassDeclaration* a = d.Class("A");
  ClassDeclaration* b = d.Class("B", a);
  MethodDeclaration* fa = d.Method("f", TInt(), {d.Self(a->GetDataType()), d.Param("x", TDbl())});
  MethodDeclaration* fb = d.Method("f", TInt(), {d.Self(b->GetDataType()), d.Param("x", DataType(kReal32Type))});
  SemRef object = Var("o", b->GetDataType());
  // The Integer 1 needs a conversion for either method, which alone would be a tie. B's method
  // wins because B extends A, although the parameter types differ.
  EXPECT_EQ(Choose(d.Candidates({fa, fb}), Int(1), kAllowFunctionResult, nullptr, object), fb);
  EXPECT_EQ(Choose(d.Candidates({fb, fa}), Int(1), kAllowFunctionResult, nullptr, object), fb);
  // Shadowing goes one way only, from subclass to superclass, and a method does not shadow itself.
  EXPECT_FALSE(MethodShadows(fa, fb));
  EXPECT_FALSE(MethodShadows(fb, fb));

  // One conversion and two rank alike.
  MethodDeclaration* one = d.Method("g", TInt(), {d.Param("x", TDbl()), d.Param("y", TInt())});
  // For the arguments 1 and 2 the first method converts one value and this one both. The number of
  // conversions does not decide between them, so the result is the tie 24.
  MethodDeclaration* two = d.Method("g", TInt(), {d.Param("x", TDbl()), d.Param("y", TDbl())});
  uint8_t error = 0;
  EXPECT_EQ(Choose(d.Candidates({one, two}), Args({Int(1), Int(2)}), kAllowFunctionResult, &error), nullptr);
  EXPECT_EQ(error, 24);

  // An optional argument left to its conversion loses to an exact pair.
  MethodDeclaration* optional = d.Method("h", TInt(), {d.Self(b->GetDataType()), d.Param("x", TInt()),
                                                      d.Optional("y", TDbl(), 0)});
  // Both belong to B, so shadowing cannot decide. With 1 and 2 this one fits exactly, while the
  // other has to convert 2 to Double.
  MethodDeclaration* pair = d.Method("h", TInt(), {d.Self(b->GetDataType()), d.Param("x", TInt()), d.Param("y", TInt())});
  EXPECT_EQ(Choose(d.Candidates({optional, pair}), Args({Int(1), Int(2)}), kAllowFunctionResult, nullptr, object),
            pair);
}

}  // namespace
