// Operators on objects: which operator method is called (left form, then
// the right operand's right form), the comparison lines around
// Operator_Compare with the nil guard of = and <>, and the errors.
#include "ModuleFixture.h"

namespace {

// Each test builds classes by hand, compiles an operator on them and holds the emitted lines and
// the error numbers against fixed text. Numbers() empties the error list when it reads it, so the
// order of checks within a test matters: Errors().empty() covers only what was reported since the
// last read.
class ObjectOperatorTest : public ModuleTest {
 protected:
  // With the option off, the expected lines hold no nil test before a call. The IfNEI lines of the
  // equality test therefore come from the guard of = and <> alone.
  ObjectOperatorTest() { mContext.mOptions.mNilObjectChecking = 0; }

  // A class method taking Self and one parameter (none when the type is
  // kNoType), named as the script names it.
  MethodDeclaration* Operator(ClassDeclaration* c, const char* name, const DataType& result,
                              const DataType& parameter, uint8_t scope = Declaration::kPublic) {
    // The link name carries the class, as in "A.Operator_Add", so the CallByName line shows which
    // class's method was chosen.
    std::string link = std::string(c->GetName().CString()) + "." + name;
    // kNoType stands for "no parameter" here, which makes the unary form with Self alone.
    MethodDeclaration* m = parameter.GetMainType() == kNoType
                               ? d.Method(link.c_str(), result, {d.Self(c->GetDataType())})
                               : d.Method(link.c_str(), result, {d.Self(c->GetDataType()), d.Param("x", parameter)});
    // The method is created under its link name and then renamed, so "Operator_Add" is what it is
    // called while the emitted call still reads "A.Operator_Add". Two overloads made this way
    // share one link name.
    m->SetName(QUORstring(name));
    m->mScope = scope;
    c->AddMethod(m);
    return m;
  }
  // The operator functions return a reference, possibly to the local result. Returning a SemRef by
  // value copies it before that local is destroyed.
  SemRef Unary(SemRef& (*op)(SemRef&, SemRef&), SemRef operand) {
    SemRef result;
    return op(result, operand);
  }
  SemRef Nil() { return NewSemValue(mContext.Constant(ConstantValue(0), DataType(kNilType))); }

  DataType integer{kSInt32Type};
};

// For x + y both A.Operator_Add and B.Operator_AddRight would fit, and the left form is taken. For
// 5 - x the left operand is an Integer, so x's Operator_SubtractRight is called with x passed
// first and 5 second.
TEST_F(ObjectOperatorTest, TheLeftFormWinsAndTheRightFormServesALeftOperandWithoutOne) {
  ClassDeclaration* a = d.Class("A");
  ClassDeclaration* b = d.Class("B");
  Operator(a, "Operator_Add", integer, b->GetDataType());
  Operator(b, "Operator_AddRight", integer, a->GetDataType());
  Operator(b, "Operator_Add", integer, a->GetDataType());
  Operator(a, "Operator_SubtractRight", integer, integer);
  SemRef x = Var("x", a->GetDataType());
  SemRef y = Var("y", b->GetDataType());
  EXPECT_EQ(Golden(Binary(x, kOperatorAdd, y)),
            "Argument x, - -> -\nArgument y, - -> -\nCallByName str \"A.Operator_Add\", - -> t1\n");
  // The right operand is the object called, the left one its argument.
  EXPECT_EQ(Golden(Binary(Int(5), kOperatorSubtract, x)),
            "Argument x, - -> -\nArgument i32 5, - -> -\nCallByName str \"A.Operator_SubtractRight\", - -> t1\n");
  // Checked before x - 5 is compiled, since that one is meant to fail. A's only subtraction method
  // is a right form, which does not serve A on the left.
  EXPECT_TRUE(Errors().empty());
  // Only the right operand is asked for a right form, and 5 has no class.
  SemRef refused = Binary(x, kOperatorSubtract, Int(5));
  // A refused arithmetic operator yields a value of kNoType, whereas a refused comparison stays
  // Boolean, as the last test of this suite shows.
  EXPECT_EQ(refused->GetType().GetMainType(), kNoType);
  EXPECT_EQ(Numbers(), (std::vector<int>{12}));
}

TEST_F(ObjectOperatorTest, TheRightFormIsTriedWhenTheLeftFormDoesNotTakeTheOperand) {
  ClassDeclaration* a = d.Class("A");
  ClassDeclaration* b = d.Class("B");
  // A has a left form, but it takes a String and y is a B. The search must go on to B's right form
  // and leave no error behind from the failed attempt.
  Operator(a, "Operator_Multiply", integer, DataType(kStringType));
  Operator(b, "Operator_MultiplyRight", integer, a->GetDataType());
  EXPECT_EQ(Golden(Binary(Var("x", a->GetDataType()), kOperatorMultiply, Var("y", b->GetDataType()))),
            "Argument y, - -> -\nArgument x, - -> -\nCallByName str \"B.Operator_MultiplyRight\", - -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ObjectOperatorTest, InheritedOverriddenAndHiddenOperatorMethods) {
  ClassDeclaration* base = d.Class("Base");
  ClassDeclaration* derived = d.Class("Derived", base);
  Operator(base, "Operator_Add", integer, integer);
  // Private in Base, and used below through a Derived object.
  Operator(base, "Operator_Divide", integer, integer, Declaration::kPrivate);
  SemRef x = Var("x", derived->GetDataType());
  EXPECT_EQ(Golden(Binary(x, kOperatorAdd, Int(1))),
            "Argument x, - -> -\nArgument i32 1, - -> -\nCallByName str \"Base.Operator_Add\", - -> t1\n");
  // Added only after the first check, so the same x + 1 first finds the inherited method and then
  // the override.
  Operator(derived, "Operator_Add", integer, integer);
  EXPECT_EQ(Golden(Binary(x, kOperatorAdd, Int(1))),
            "Argument x, - -> -\nArgument i32 1, - -> -\nCallByName str \"Derived.Operator_Add\", - -> t1\n");
  EXPECT_TRUE(Errors().empty());
  // The private method counts as not there: the error is 12, not the 54 that a protected method
  // gives in the next test. The value is dropped because only the number matters.
  Binary(x, kOperatorDivide, Int(1));
  EXPECT_EQ(Numbers(), (std::vector<int>{12}));
}

TEST_F(ObjectOperatorTest, MethodsThatCannotServeReportTheirError) {
  ClassDeclaration* c = d.Class("C");
  Operator(c, "Operator_Power", DataType(kNoType), integer);
  Operator(c, "Operator_Modulo", integer, integer, Declaration::kProtected);
  // The Integer 3 has to be converted for the Int64 and for the Double overload alike, so neither
  // wins. The tie is reported as 24, and 12 follows because no method is left to call.
  Operator(c, "Operator_IntegerDivide", integer, DataType(kSInt64Type));
  Operator(c, "Operator_IntegerDivide", integer, DataType(kReal64Type));
  SemRef x = Var("x", c->GetDataType());
  struct Case {
    uint32_t op;
    std::vector<int> errors;
    bool compiled;
  } cases[] = {
      {kOperatorPower, {12}, false},         // a Sub yields no value
      {kOperatorModulo, {54}, true},         // protected, called all the same
      {kOperatorIntegerDivide, {24, 12}, false},
  };
  for (const Case& k : cases) {
    SemRef value = Binary(x, k.op, Int(3));
    EXPECT_EQ(Numbers(), k.errors) << k.op;
    // The comparison of types is itself compared with the flag, so a failed row must not have the
    // Integer type. For the Sub the left side is false and so is compiled.
    EXPECT_EQ(value->GetType().GetMainType() == kSInt32Type, k.compiled) << k.op;
  }
}

TEST_F(ObjectOperatorTest, UnaryAndLogicalOperatorsCallTheirMethods) {
  ClassDeclaration* c = d.Class("C");
  // The result is an object, which is why the expected lines start with an Unlock of t1. The
  // Boolean result of Operator_Not needs none.
  Operator(c, "Operator_Negate", c->GetDataType(), DataType(kNoType));
  Operator(c, "Operator_Not", DataType(kBooleanType), DataType(kNoType));
  Operator(c, "Operator_AndRight", integer, DataType(kBooleanType));
  Operator(c, "Operator_Or", integer, c->GetDataType());
  SemRef x = Var("x", c->GetDataType());
  // An object result releases what its temporary held before.
  EXPECT_EQ(Golden(Unary(ExprNegate, x)),
            "Unlock t1, - -> -\nArgument x, - -> -\nCallByName str \"C.Operator_Negate\", - -> t1\n");
  EXPECT_EQ(Golden(Unary(ExprNot, x)), "Argument x, - -> -\nCallByName str \"C.Operator_Not\", - -> t1\n");
  // A Boolean has no class to ask for a left form, so "yes And x" goes to x's Operator_AndRight,
  // with x as the object and bool 1 as its argument.
  SemRef yes = NewSemValue(gTrue);
  SemRef result;
  EXPECT_EQ(Golden(ExprAnd(result, yes, x)),
            "Argument x, - -> -\nArgument bool 1, - -> -\nCallByName str \"C.Operator_AndRight\", - -> t1\n");
  SemRef y = Var("y", c->GetDataType());
  EXPECT_EQ(Golden(ExprOr(result, x, y)),
            "Argument x, - -> -\nArgument y, - -> -\nCallByName str \"C.Operator_Or\", - -> t1\n");
  EXPECT_TRUE(Errors().empty());

  ClassDeclaration* bare = d.Class("Bare");
  SemRef negated = Unary(ExprNegate, Var("z", bare->GetDataType()));
  EXPECT_EQ(negated->GetType().GetMainType(), kNoType);
  // After the error no line at all may be emitted for the operand or a call.
  EXPECT_EQ(Golden(negated), "");
  EXPECT_EQ(Numbers(), (std::vector<int>{12}));
}

TEST_F(ObjectOperatorTest, CompareResultsAreHeldAgainstTheZeroOfTheirType) {
  ClassDeclaration* whole = d.Class("Whole");
  ClassDeclaration* real = d.Class("Real");
  Operator(whole, "Operator_Compare", integer, whole->GetDataType());
  // An Int64 result takes another path than the Integer one: it is converted into t2 first and
  // then held against f64 0 instead of i32 0.
  Operator(real, "Operator_Compare", DataType(kSInt64Type), real->GetDataType());
  SemRef a = Var("a", whole->GetDataType());
  SemRef b = Var("b", whole->GetDataType());
  // The call is the same for each row, so a row lists only its last line. Temporaries start again
  // at t1 with each Golden text.
  const std::string call = "Argument a, - -> -\nArgument b, - -> -\nCallByName str \"Whole.Operator_Compare\", - -> t1\n";
  struct Case {
    uint32_t op;
    const char* line;
  } cases[] = {
      {kOperatorLess, "CmpLT t1, i32 0 -> t2\n"},      {kOperatorLessEqual, "CmpLE t1, i32 0 -> t2\n"},
      {kOperatorGreater, "CmpLT i32 0, t1 -> t2\n"},   {kOperatorGreaterEqual, "CmpLE i32 0, t1 -> t2\n"},
  };
  // Greater forms exchange the operands instead of using a line of their own. If
  // a.Operator_Compare(b) returns 1, a > b becomes CmpLT 0, 1, which is true.
  for (const Case& k : cases) EXPECT_EQ(Golden(Binary(a, k.op, b)), call + k.line) << k.op;

  std::string realLines = Golden(Binary(Var("r", real->GetDataType()), kOperatorLess, Var("s", real->GetDataType())));
  EXPECT_NE(realLines.find("CallByName str \"Real.Operator_Compare\", - -> t1\n"), std::string::npos) << realLines;
  EXPECT_NE(realLines.find("Convert t1, - -> t2\nCmpLT t2, f64 0"), std::string::npos) << realLines;
  EXPECT_TRUE(Errors().empty());
}

// Both branches of the guard leave their answer in t1. If a is nil, no method is called and 0 = x
// is true only when x is nil too; otherwise control goes to L2, calls the method and tests its
// result.
TEST_F(ObjectOperatorTest, EqualityGuardsANilObjectAndTheRightFormExchangesTheZero) {
  ClassDeclaration* c = d.Class("C");
  ClassDeclaration* plain = d.Class("Plain");
  // It takes any Object, so an instance of the unrelated class Plain can be its argument.
  Operator(c, "Operator_Compare", integer, DataType(kObjectType));
  SemRef a = Var("a", c->GetDataType());
  // With a as the object, the method answers for a against x, the reverse of what was written. For
  // x < a a result of 1 means a is the greater, so the zero goes on the left: CmpLT 0, 1 is true.
  SemRef x = Var("x", plain->GetDataType());
  // x's class has no Operator_Compare, so a's is called, a being the object.
  EXPECT_EQ(Golden(Binary(x, kOperatorEqual, a)),
            "IfNEI a, i32 0 -> L2\nCmpEQ i32 0, x -> t1\nJump -, - -> L1\nLabel L2, - -> -\n"
            "Argument a, - -> -\nArgument x, - -> -\nCallByName str \"C.Operator_Compare\", - -> t2\n"
            "CmpEQ i32 0, t2 -> t1\nLabel L1, - -> -\n");
  // An ordering operator has no guard; an Integer operand none either.
  EXPECT_EQ(Golden(Binary(x, kOperatorLess, a)),
            "Argument a, - -> -\nArgument x, - -> -\nCallByName str \"C.Operator_Compare\", - -> t1\n"
            "CmpLT i32 0, t1 -> t2\n");
  // Labels, unlike temporaries, keep counting through the test, hence L4 after the L1 and L2
  // above. The text is cut at the Jump, since only the guard is of interest here.
  std::string withNil = Golden(Binary(a, kOperatorNotEqual, Nil()));
  EXPECT_EQ(withNil.substr(0, withNil.find("Jump")), "IfNEI a, i32 0 -> L4\nCmpNE i32 0, nil -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ObjectOperatorTest, WithoutCompareMethodsValuesAreComparedAsTheyStand) {
  ClassDeclaration* c = d.Class("C");
  SemRef o = Var("o", c->GetDataType());
  SemRef p = Var("p", c->GetDataType());
  EXPECT_EQ(Golden(Binary(o, kOperatorEqual, p)), "CmpEQ o, p -> t1\n");
  // Here too >= is written as <= with its operands exchanged, though no method is involved.
  EXPECT_EQ(Golden(Binary(o, kOperatorGreaterEqual, p)), "CmpLE p, o -> t1\n");
  EXPECT_EQ(Golden(Binary(o, kOperatorNotEqual, Nil())), "CmpNE o, nil -> t1\n");
  EXPECT_TRUE(Errors().empty());

  // An interface has no operator methods, even when the class behind it does.
  InterfaceDeclaration* face = d.Interface("Face");
  // Given to C only now, because the comparisons above need a class without it.
  Operator(c, "Operator_Compare", integer, integer);
  SemRef value = Binary(Var("f", face->GetDataType()), kOperatorLess, Int(1));
  // A refused comparison keeps its Boolean type but emits no lines.
  EXPECT_EQ(value->GetType().GetMainType(), kBooleanType);
  EXPECT_EQ(Golden(value), "");
  EXPECT_EQ(Numbers(), (std::vector<int>{12}));
}

}  // namespace
