// Type tests, New, casts and the current object: their lines and errors.
#include "SemanticsFixture.h"
#include "declarations/ClassDeclaration.h"
#include "declarations/EnumDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/StructureDeclaration.h"

namespace {

// Each test builds operands by hand, passes them to one of the Expr functions, then compares two
// things: the generated lines as Golden prints them, and the error list. Errors pile up within a
// test until they are cleared, so the expected list covers each call made since the last clear.
class ClassExpressionTest : public SemanticsTest {
 protected:
  // Stands for a type name in the source. The type is set straight on the identifier, so no
  // declaration has to be looked up.
  SemRef TypeName(const char* name, const DataType& type) {
    SemRef ident = NewSemIdentifier(QUORstring(name));
    ident->SetType(type);
    return ident;
  }
};

TEST_F(ClassExpressionTest, TypeTestsCompareAndCallTheRunTime) {
  SemRef x = Var("x", DataType(kObjectType));
  SemRef none;
  // With no type operand the test becomes a comparison with nil: an inline CmpNE against 0 and no
  // call.
  EXPECT_EQ(Golden(ExprIsA(x, none)), "CmpNE x, i32 0 -> t1\n");
  SemRef y = Var("y", DataType(kObjectType));
  EXPECT_EQ(Golden(ExprIs(x, y)), "CmpEQ x, y -> t1\n");
  // Class Of a Nil reference raises before the class word is read.
  EXPECT_EQ(Golden(ExprObjectClass(x)),
            "IfNEI x, i32 0 -> L1\nCallIntrinsic i32 104, - -> -\nLabel L1, - -> -\nPeek x, i32 4 -> t1\n");
  EXPECT_TRUE(Errors().empty());
  SemRef integer = TypeName("Integer", DataType(kSInt32Type));
  // Integer is no class, so error 63 is reported, yet the call is still generated with an empty
  // second argument. The result stays usable by whatever expression encloses it.
  SemRef tested = ExprIsA(x, integer);
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{63, {}}}));
  EXPECT_EQ(Golden(tested), "Argument x, - -> -\nArgument -, - -> -\nCallIntrinsic i32 57, - -> t1\n");
}

// Each form calls the class's own "__Lookup" for the record.
TEST_F(ClassExpressionTest, ClassFormsPassTheRecordToTheRunTime) {
  ClassDeclaration* c = new ClassDeclaration;
  // Held until the end of the test, because the type and the operands made below all refer to this
  // declaration.
  c->Lock();
  c->SetName(QUORstring("C"));
  auto* lookup = new MethodDeclaration;
  lookup->SetName(QUORstring("__Lookup"));
  // The ID, not the name set above, is the text that appears in the CallByName lines below.
  lookup->SetID(QUORstring("C.__Lookup%x%"));
  lookup->mReturnType = DataType(kClassType);
  lookup->mScope = Declaration::kPrivate;
  c->AddMethod(lookup);
  DataType type(kObjectType, c);
  SemRef result;
  // The result temporary t1 is unlocked first, before it receives the new object. The lookup then
  // puts the record in t2, which is the only argument of the call.
  ExprNew(result, TypeName("C", type), SemRef(), true);
  EXPECT_EQ(Golden(result),
            "Unlock t1, - -> -\nCallByName str \"C.__Lookup%x%\", - -> t2\nArgument t2, - -> -\n"
            "CallIntrinsic i32 53, - -> t1\n");
  // The lookup runs before the first Argument line, so its call does not fall between the
  // arguments. The result is a Boolean and needs no Unlock line.
  SemRef x = Var("x", DataType(kObjectType)), name = TypeName("C", type);
  EXPECT_EQ(Golden(ExprIsA(x, name)), "CallByName str \"C.__Lookup%x%\", - -> t1\nArgument x, - -> -\n"
                                      "Argument t1, - -> -\nCallIntrinsic i32 57, - -> t2\n");
  SemRef argument = x;
  // The value goes first and the record second, as in the type test, but the result is an object
  // and starts with Unlock as in New.
  ExprCast(result, TypeName("C", type), type, argument);
  EXPECT_EQ(Golden(result),
            "Unlock t1, - -> -\nCallByName str \"C.__Lookup%x%\", - -> t2\nArgument x, - -> -\n"
            "Argument t2, - -> -\nCallIntrinsic i32 58, - -> t1\n");
  EXPECT_TRUE(Errors().empty());
  // A class without constructors takes no arguments.
  ExprNew(result, TypeName("C", type), Int(1), true);
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{9, {}}}));
  c->Unlock();
}

TEST_F(ClassExpressionTest, MissingOperandsAreReportedNotAsserted) {
  SemRef none, x = Var("x", DataType(kObjectType));
  // A missing operand gives one error and a result without code.
  EXPECT_EQ(Golden(ExprObjectClass(none)), "");
  EXPECT_EQ(Golden(ExprIs(x, none)), "");
  // Two missing operands still count as one error, and the result keeps its Boolean type.
  EXPECT_EQ(ExprIsA(none, none)->GetType().GetMainType(), kBooleanType);
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{1, {}}, {1, {}}, {1, {}}}));
}

// Interfaces, structures and enumerations each have their own error, which carries the name used.
// A plain number type gets the general error 63 without a name.
TEST_F(ClassExpressionTest, NewOfWhatIsNoClassReportsAtTheName) {
  InterfaceDeclaration* face = new InterfaceDeclaration;
  StructureDeclaration* shape = new StructureDeclaration;
  EnumDeclaration* kind = new EnumDeclaration;
  // The casts give the list one element type; three unrelated pointer types would not deduce.
  for (Declaration* d : {static_cast<Declaration*>(face), static_cast<Declaration*>(shape),
                         static_cast<Declaration*>(kind)})
    d->Lock();
  struct Case {
    SemRef type;
    ReportedError error;
  } cases[] = {
      {TypeName("I", DataType(kObjectType, face)), {26, {"I"}}},
      {TypeName("S", DataType(kStructureType, shape)), {119, {"S"}}},
      {TypeName("E", DataType(kSInt32Type, kind)), {120, {"E"}}},
      {TypeName("Integer", DataType(kSInt32Type)), {63, {}}},
  };
  for (const Case& c : cases) {
    // Without this the errors of earlier cases would stay in the list and the comparison below
    // would fail from the second case on.
    Errors().clear();
    SemRef result;
    ExprNew(result, c.type, SemRef(), true);
    EXPECT_EQ(Errors(), std::vector<ReportedError>{c.error});
    // A reference-counted result type still gets its temporary, so a lone Unlock remains after the
    // error. The other types leave no code.
    EXPECT_EQ(Golden(result), c.type->GetType().RefCounted() ? "Unlock t1, - -> -\n" : "");
  }
  for (Declaration* d : {static_cast<Declaration*>(face), static_cast<Declaration*>(shape),
                         static_cast<Declaration*>(kind)})
    d->Unlock();
}

// A four-byte integer moves unchanged into another four-byte type, and a reference is first read
// with Peek. Int16 to Int32 reports error 2 but still emits the Move, while Double to Int32
// reports it and emits nothing.
TEST_F(ClassExpressionTest, CastsReinterpretSameSizedIntegersOnly) {
  DataType i32(kSInt32Type), i16(kSInt16Type);
  struct Case {
    DataType target;
    SemRef argument;
    std::string lines;
    std::vector<ReportedError> errors;
  } cases[] = {
      {DataType(kUInt32Type), Var("a", i32), "Move a, - -> t1\n", {}},
      {DataType(kPtrType), Var("a", i32), "Move a, - -> t1\n", {}},
      {i32, Var("r", i32.MakeReference()), "Peek r, - -> t1\nMove t1, - -> t2\n", {}},
      {i32, Var("h", i16), "Move h, - -> t1\n", {{2, {"Int32", "Int16"}}}},
      {i32, Real(3.5), "", {{2, {"Int32", "Double"}}}},
      {DataType(kStringType), Var("a", i32), "Unlock t1, - -> -\n", {{2, {"String", "Int32"}}}},
      // Plain Object takes the value over with a reference of its own.
      {DataType(kObjectType), Var("o", DataType(kObjectType)), "Unlock t1, - -> -\nMove o, - -> t1\nLock t1, - -> -\n",
       {}},
  };
  for (const Case& c : cases) {
    Errors().clear();
    SemRef result, argument = c.argument;
    ExprCast(result, TypeName("T", c.target), c.target, argument);
    EXPECT_EQ(Golden(result), c.lines);
    EXPECT_EQ(Errors(), c.errors) << c.lines;
  }
  // The two calls below share one list: the missing argument comes first with error 7, then the
  // two-element list with error 6.
  Errors().clear();
  SemRef result, missing;
  ExprCast(result, TypeName("T", i32), i32, missing);
  SemRef two = AppendToList(Var("a", i32), Var("b", i32));
  ExprCast(result, TypeName("T", i32), i32, two);
  EXPECT_EQ(Errors()[0], (ReportedError{7, {}}));
  EXPECT_EQ(Errors()[1], (ReportedError{6, {}}));
}

TEST_F(ClassExpressionTest, SelfMeAndSuper) {
  SemRef result;
  // No variable named self or me exists yet, so each call reports an error and returns a
  // placeholder identifier. The one for Me also reads "self".
  ExprSelf(result);
  EXPECT_TRUE(result->IsIdentifier());
  EXPECT_EQ(std::string(result->toString().CString()), "self");
  ExprMe(result);
  EXPECT_EQ(std::string(result->toString().CString()), "self");
  ExprSuper(result);
  EXPECT_EQ(std::string(result->toString().CString()), "Object");
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{32, {}}, {33, {}}, {41, {}}}));
  // Once variables with these names are in scope, both calls resolve to them instead of the
  // placeholders.
  Var("me", DataType(kObjectType));
  Var("self", DataType(kObjectType));
  ExprMe(result);
  EXPECT_EQ(OperandText(result), "s:F.me");
  ExprSelf(result);
  EXPECT_EQ(OperandText(result), "s:F.self");

  ClassDeclaration* base = new ClassDeclaration;
  ClassDeclaration* derived = new ClassDeclaration;
  base->Lock();
  derived->Lock();
  base->SetName(QUORstring("Base"));
  // The derived class needs no name of its own, since Super yields the name of the superclass.
  derived->SetSuperclass(base);
  Errors().clear();
  // Base has no superclass, so Super reports error 42 and falls back to "Object".
  mContext.blocks.Push(base);
  ExprSuper(result);
  EXPECT_EQ(std::string(result->toString().CString()), "Object");
  // Derived now lies on top of base, and the innermost class decides what Super means. No second
  // error is added.
  mContext.blocks.Push(derived);
  ExprSuper(result);
  EXPECT_EQ(std::string(result->toString().CString()), "Base");
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{42, {}}}));
  // Popped in the reverse order of the pushes and before the unlocks, so the block stack does not
  // point at a released class.
  mContext.blocks.Pop(derived);
  mContext.blocks.Pop(base);
  derived->Unlock();
  base->Unlock();
}

}  // namespace
