// Call building by dispatch kind, argument lists and assignment: the line
// sequences of each form and the errors of arguments and targets.
#include "DeclarationBuilder.h"
#include "SemanticsFixture.h"
#include "codegen/Intrinsics.h"

namespace {

// Shares the helpers for building declarations, argument lists and assignments. Googletest creates
// a new fixture for each test, so the methods called f in several tests never meet in one builder.
class CallTest : public SemanticsTest {
 protected:
  DataType TInt() { return DataType(kSInt32Type); }
  // Threads the list through AppendToList, starting from an empty handle, so the values keep the
  // order in which they are written. No values give the empty handle, the same as passing SemRef()
  // for a call without arguments.
  SemRef Args(std::initializer_list<SemRef> values) {
    SemRef list;
    for (const SemRef& v : values) list = AppendToList(list, v);
    return list;
  }
  // Makes a method that belongs to a library. With dispatch ExternalLibrary or ObjCMessage the
  // library name shows up as an operand in the expected lines, unless it is empty.
  MethodDeclaration* Declared(const char* name, const char* library, uint8_t dispatch,
                              std::initializer_list<ParameterDeclaration*> parameters, const DataType& result) {
    MethodDeclaration* m = d.Method(name, result, parameters, dispatch);
    m->SetLibrary(QUORstring(library));
    return m;
  }
  // CompileAssignment adds its lines to code it is given, so the helper starts it with an empty
  // object that has no type. An assignment that needs no work, or is refused, therefore prints as
  // "".
  SemRef Assign(TacAddr* lhs, SemRef rhs) {
    SemRef code = NewSemCode(DataType(kNoType));
    CompileAssignment(lhs, rhs, code);
    return code;
  }

  DeclarationBuilder d;
};

TEST_F(CallTest, DirectCallsPassTheirArgumentsInParameterOrder) {
  MethodDeclaration* f = d.Method("M.f", DataType(kNoType), {d.Param("a", TInt()), d.Param("b", TInt())});
  SemRef call = BuildCall(f, SemRef(), Args({Int(1), Int(2)}));
  EXPECT_EQ(Golden(call),
            "Argument i32 1, - -> -\n"
            "Argument i32 2, - -> -\n"
            "CallByName str \"M.f\", - -> -\n");
  // A method without a result leaves no address to read, so the call has neither a temporary nor a
  // type.
  EXPECT_EQ(call->GetAddr(), nilTacAddr);
  EXPECT_EQ(call->GetType().GetMainType(), kNoType);

  // Arguments are evaluated first, converted, then passed; a counted
  // result is released before anything else runs.
  MethodDeclaration* g = d.Method("g", DataType(kStringType), {d.Param("x", DataType(kReal64Type)),
                                                             d.Optional("y", TInt(), 5)});
  // An Int32 given to a Double parameter, to force the conversion. It is passed below without
  // Args, as a single expression counts as a list of one.
  SemRef x = Var("x", TInt());
  // The omitted y is filled with its default 5. The release names t1 although the call fills it
  // last, which is why t1 comes before the converted argument t2 in the numbering.
  EXPECT_EQ(Golden(BuildCall(g, SemRef(), x)),
            "Unlock t1, - -> -\n"
            "Convert x, - -> t2\n"
            "Argument t2, - -> -\n"
            "Argument i32 5, - -> -\n"
            "CallByName str \"g\", - -> t1\n");
  EXPECT_TRUE(Errors().empty());
}

// The engine's own routines (external, no library) are marked for the run
// time, so that a script routine of the same link name keeps only its own
// calls.
TEST_F(CallTest, CallsOfTheEnginesOwnRoutinesAreMarkedForTheRunTime) {
  // Both methods carry the link name "Print", so the name operand cannot tell their calls apart;
  // the second operand has to.
  MethodDeclaration* builtin = d.Method("Print", DataType(kNoType), {d.Param("text", DataType(kStringType))});
  builtin->SetExternal(true);
  MethodDeclaration* own = d.Method("Print", DataType(kNoType), {});
  struct Case {
    MethodDeclaration* target;
    SemRef args;
    TacAddr* library;
  };
  for (const Case& c : {Case{builtin, Str("x"), RuntimeLibraryOperand()}, Case{own, SemRef(), nilTacAddr}}) {
    SemRef call = BuildCall(c.target, SemRef(), c.args);
    const TacLine* line = call->Code()->Tail();
    // An assertion that ends the test, since the next lines dereference the call line.
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->op, CallByName);
    EXPECT_STREQ(line->opA->GetValue().uString.CString(), "Print");
    // Compares operand pointers, not names: the marked call must use the very operand that
    // RuntimeLibraryOperand returns, and the script's own routine must have nilTacAddr there.
    EXPECT_EQ(line->opB, c.library);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, AnInstanceMethodGetsItsBaseFirstAndFixedParametersTheirValue) {
  ClassDeclaration* c = d.Class("C");
  // The self parameter is filled from the base object, so the caller's list holds only the 4 for
  // a.
  MethodDeclaration* method = d.Method("C.m", TInt(), {d.Self(c->GetDataType()), d.Param("a", TInt())});
  SemRef object = Var("o", c->GetDataType());
  EXPECT_EQ(Golden(BuildNonVirtualCall(method, object, Int(4))),
            "Argument o, - -> -\n"
            "Argument i32 4, - -> -\n"
            "CallByName str \"C.m\", - -> t1\n");

  // A fixed parameter takes no argument from the caller: 1 and 2 go to a and b, and 99 is put in
  // front of them. Counting it as an ordinary parameter would shift every argument by one.
  MethodDeclaration* host = d.Method("host", TInt(), {d.Fixed("self", TInt(), 99), d.Param("a", TInt()),
                                                      d.Param("b", TInt())},
                                     MethodDeclaration::FunctionPointer);
  // The slot of a function pointer method is the call target itself. The value has its top bit set
  // and prints as a signed Int32: 0x80001234 is 2147488308, and less 4294967296 that is
  // -2147478988.
  host->mSlot = 0x80001234u;
  EXPECT_EQ(Golden(BuildCall(host, SemRef(), Args({Int(1), Int(2)}))),
            "Argument i32 99, - -> -\n"
            "Argument i32 1, - -> -\n"
            "Argument i32 2, - -> -\n"
            "CallIndirect i32 -2147478988, - -> t1\n");
}

TEST_F(CallTest, ArgumentCountAndByRefErrors) {
  MethodDeclaration* f = d.Method("f", DataType(kNoType), {d.Param("a", TInt()), d.Param("b", TInt())});
  // The call is still built with as many arguments as there are parameters. The missing b is
  // passed as 0 and reported as 7; in the next call the surplus z is dropped and reported as 6.
  EXPECT_EQ(Golden(BuildCall(f, SemRef(), Int(1))),
            "Argument i32 1, - -> -\n"
            "Argument i32 0, - -> -\n"
            "CallByName str \"f\", - -> -\n");
  EXPECT_EQ(Golden(BuildCall(f, SemRef(), Args({Int(1), Int(2), Var("z", DataType(kReal64Type))}))),
            "Argument i32 1, - -> -\n"
            "Argument i32 2, - -> -\n"
            "CallByName str \"f\", - -> -\n");
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{7, {}}, {6, {}}}));
  Errors().clear();

  MethodDeclaration* byRef = d.Method("r", DataType(kNoType), {d.Param("a", TInt().MakeReference())});
  // A ByRef parameter receives the address of the variable, so the routine can write to it.
  EXPECT_EQ(Golden(BuildCall(byRef, SemRef(), Var("i", TInt()))),
            "AddressOf i, - -> t1\n"
            "Argument t1, - -> -\n"
            "CallByName str \"r\", - -> -\n");
  // Two ways to fail: a literal has no variable to point to and gives 21, while dbl has one of the
  // wrong type and gives 2 with both type names. Converting dbl would not help, since the
  // reference would then point to a temporary instead of the variable.
  BuildCall(byRef, SemRef(), Int(3));
  BuildCall(byRef, SemRef(), Var("dbl", DataType(kReal64Type)));
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{21, {}}, {2, {"Double", "Int32"}}}));
}

TEST_F(CallTest, VirtualEventHostAndDeclareCalls) {
  ClassDeclaration* c = d.Class("C");
  MethodDeclaration* virt = d.Method("C.v", DataType(kStringType), {d.Self(c->GetDataType()), d.Param("a", TInt())},
                                     MethodDeclaration::Virtual);
  // Slots are eight bytes wide, so slot 3 is read at offset 24 of the table.
  virt->mSlot = 3;
  SemRef object = Var("o", c->GetDataType());
  // The table is loaded from offset 0 of the object before the arguments are passed, and the
  // routine's address from the table only just before the call. The release of the String result
  // still precedes both.
  EXPECT_EQ(Golden(BuildCall(virt, object, Int(1))),
            "Unlock t1, - -> -\n"
            "Peek o, i32 0 -> t2\n"
            "Argument o, - -> -\n"
            "Argument i32 1, - -> -\n"
            "Peek t2, i32 24 -> t3\n"
            "CallIndirect t3, - -> t1\n");

  // Through a ByRef parameter the object is loaded once, first.
  SemRef byRef = Var("r", c->GetDataType().MakeReference());
  // The loaded object t2 serves both the table read and the self argument, so both see the same
  // object even if the variable behind r changes. It is locked after the load and has its own
  // release line at the top, next to that of the result.
  EXPECT_EQ(Golden(BuildCall(virt, byRef, Int(1))),
            "Unlock t1, - -> -\n"
            "Unlock t2, - -> -\n"
            "Peek r, - -> t2\n"
            "Lock t2, - -> -\n"
            "Peek t2, i32 0 -> t3\n"
            "Argument t2, - -> -\n"
            "Argument i32 1, - -> -\n"
            "Peek t3, i32 24 -> t4\n"
            "CallIndirect t4, - -> t1\n");

  MethodDeclaration* event = d.Method("E", TInt(), {d.Self(c->GetDataType()), d.Param("a", TInt())},
                                      MethodDeclaration::Event);
  // Event slot 2 is read at offset 16, from a table that the object keeps at offset 8 rather than
  // 0.
  event->mSlot = 2;
  // The result t3 is set to 0 before the test, so an event without a handler still gives a defined
  // value. The jump skips the arguments as well as the call; passing them without a call would
  // leave them unused.
  std::string raise = Golden(BuildCall(event, object, Int(7)));
  // Takes the label numbers out of the comparison. The sequence has a single label, so nothing is
  // lost by giving every label the same name.
  EXPECT_EQ(std::regex_replace(raise, std::regex("L[0-9]+"), "L"),
            "Peek o, i32 8 -> t1\n"
            "Peek t1, i32 16 -> t2\n"
            "Move i32 0, - -> t3\n"
            "IfEQI t2, i32 0 -> L\n"
            "Argument o, - -> -\n"
            "Argument i32 7, - -> -\n"
            "CallIndirect t2, - -> t3\n"
            "Label L, - -> -\n");

  MethodDeclaration* declared = Declared("cos", "libm.so.6", MethodDeclaration::ExternalLibrary,
                                         {d.Param("x", DataType(kReal64Type))}, DataType(kReal64Type));
  // The address is looked up by name and library before the argument x is passed, because the
  // lookup passes arguments of its own. Only when it returns 0 is intrinsic 105 called, with the
  // same two strings; otherwise the jump goes straight to the call through t1.
  std::string external = Golden(BuildCall(declared, SemRef(), Var("x", DataType(kReal64Type))));
  EXPECT_EQ(std::regex_replace(external, std::regex("L[0-9]+"), "L"),
            "Argument str \"cos\", - -> -\n"
            "Argument str \"libm.so.6\", - -> -\n"
            "CallIntrinsic i32 60, - -> t1\n"
            "IfNEI t1, i32 0 -> L\n"
            "Argument str \"cos\", - -> -\n"
            "Argument str \"libm.so.6\", - -> -\n"
            "CallIntrinsic i32 105, - -> -\n"
            "Label L, - -> -\n"
            "Argument x, - -> -\n"
            "CallIndirect t1, - -> t2\n");
  EXPECT_TRUE(Errors().empty());
}

// Message sends are only ever checked as code: nothing here can run them.
TEST_F(CallTest, ObjectiveCSendsPutTheSelectorAfterTheReceiver) {
  DataType ptr(kPtrType);
  // The caller gives three values for four parameters: the optional _sel is filled by the call
  // itself with the registered selector and takes no value from the list.
  MethodDeclaration* send = Declared("initWithX:y:", "Foundation", MethodDeclaration::ObjCMessage,
                                     {d.Param("receiver", ptr), d.Optional("_sel", ptr, 0), d.Param("x", TInt()),
                                      d.Param("y", TInt())},
                                     ptr);
  // The selector is registered before any argument of the message is passed, so the two argument
  // lists do not mix. Its text first goes through intrinsic 40, and the result t1 is what
  // sel_registerName receives; t2 then stands second, after obj.
  EXPECT_EQ(Golden(BuildCall(send, SemRef(), Args({Var("obj", ptr), Int(1), Int(2)}))),
            "Argument str \"initWithX:y:\", - -> -\n"
            "CallIntrinsic i32 40, - -> t1\n"
            "Argument t1, - -> -\n"
            "CallByName str \"sel_registerName\", str \"/usr/lib/libobjc.dylib\" -> t2\n"
            "Argument obj, - -> -\n"
            "Argument t2, - -> -\n"
            "Argument i32 1, - -> -\n"
            "Argument i32 2, - -> -\n"
            "CallByName str \"objc_msgSend\", str \"Foundation\" -> t3\n");

  // The name "#frame" is registered without its first character and sent through
  // objc_msgSend_stret. The address for the result comes first here, so the selector moves to
  // third place, still right after the receiver. The empty library leaves the second operand of
  // the call unset.
  MethodDeclaration* stret = Declared("#frame", "", MethodDeclaration::ObjCMessage,
                                      {d.Param("result", ptr), d.Param("receiver", ptr), d.Optional("_sel", ptr, 0)},
                                      DataType(kNoType));
  EXPECT_EQ(Golden(BuildCall(stret, SemRef(), Args({Var("out", ptr), Var("obj", ptr)}))),
            "Argument str \"frame\", - -> -\n"
            "CallIntrinsic i32 40, - -> t1\n"
            "Argument t1, - -> -\n"
            "CallByName str \"sel_registerName\", str \"/usr/lib/libobjc.dylib\" -> t2\n"
            "Argument out, - -> -\n"
            "Argument obj, - -> -\n"
            "Argument t2, - -> -\n"
            "CallByName str \"objc_msgSend_stret\", - -> -\n");
  EXPECT_TRUE(Errors().empty());
  // No receiver: nothing to send the message to.
  BuildCall(send, SemRef(), SemRef());
  // Looks at the first error only, as the empty list leaves x and y without a value too.
  EXPECT_EQ(Errors().front().number, 7);
}

TEST_F(CallTest, TheCallStatementNeedsACall) {
  SemRef variable = Var("v", TInt());
  // A plain variable is refused with 15 and its code is replaced by code without lines, so the
  // statement does nothing.
  SemRef statement = CheckCallStatement(variable);
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{15, {}}}));
  EXPECT_EQ(Golden(statement), "");
  MethodDeclaration* f = d.Method("f", TInt(), {});
  SemRef call = BuildCall(f, SemRef(), SemRef());
  // A real call comes back as the same object, not as a copy of it.
  EXPECT_EQ(CheckCallStatement(call).Get(), call.Get());
}

TEST_F(CallTest, AssignmentsKeepTheLocksBalanced) {
  SemRef i = Var("i", TInt());
  SemRef s = Var("s", DataType(kStringType));
  SemRef t = Var("t", DataType(kStringType));
  SemRef refInt = Var("ri", TInt().MakeReference());
  SemRef refString = Var("rs", DataType(kStringType).MakeReference());
  SemRef dbl = Var("d", DataType(kReal64Type));
  // SwapLocks names the new string and the old one and stands before the store, because afterwards
  // the target no longer holds the old string. Behind a reference the old string is first read
  // into t1 for this purpose. Integers need no such line, and assigning a variable to itself gives
  // no lines at all.
  struct Row {
    SemRef target, value;
    const char* lines;
  } rows[] = {
      {i, Int(3), "Move i32 3, - -> i\n"},
      {dbl, i, "Convert i, - -> t1\nMove t1, - -> d\n"},
      {s, t, "SwapLocks t, s -> -\nMove t, - -> s\n"},
      {refInt, Int(3), "Poke i32 3, - -> ri\n"},
      {refString, s, "Peek rs, - -> t1\nSwapLocks s, t1 -> -\nPoke s, - -> rs\n"},
      {i, i, ""},
      {s, s, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(Golden(Assign(row.target->GetAddr(), row.value)), row.lines);
  // A constant cannot be a target, so no store is made. The list is not cleared after the rows, so
  // the single 115 below also shows that none of them reported anything.
  EXPECT_EQ(Golden(Assign(Int(1)->GetAddr(), Int(2))), "");
  EXPECT_EQ(Errors(), (std::vector<ReportedError>{{115, {}}}));
}

TEST_F(CallTest, AStringAssignedItsOwnJoinAppends) {
  DataType str(kStringType);
  SemRef s = Var("s", str);
  SemRef t = Var("t", str);
  SemRef refString = Var("rs", str.MakeReference());
  // The deduced return type is a plain value, so the handle itself is returned and not a reference
  // to the local code.
  auto join = [](const SemRef& a, const SemRef& b) {
    SemRef code;
    return ExprBinaryOperator(code, a, kOperatorAdd, b);
  };
  // The join is given the address of s and grows it in place, so no temporary string is made. The
  // release of t1 that an ordinary join starts with is left as NoCode, and the swap and the move
  // disappear. In t + s, which follows, s is not the first piece and the ordinary lines stay.
  EXPECT_EQ(Golden(Assign(s->GetAddr(), join(s, t))),
            "NoCode t1, - -> -\nAddressOf s, - -> t2\nArgument t2, - -> -\nArgument s, - -> -\n"
            "Argument t, - -> -\nCallIntrinsic i32 139, - -> -\n");
  EXPECT_EQ(Golden(Assign(s->GetAddr(), join(t, s))),
            "Unlock t1, - -> -\nArgument t, - -> -\nArgument s, - -> -\nCallIntrinsic i32 38, - -> t1\n"
            "SwapLocks t1, s -> -\nMove t1, - -> s\n");
  // A chain appends piece by piece while nothing between the pieces could
  // see the half-built value.
  EXPECT_EQ(Golden(Assign(s->GetAddr(), join(join(s, t), Str("u")))),
            "NoCode t1, - -> -\nNoCode t2, - -> -\nAddressOf s, - -> t3\nArgument t3, - -> -\n"
            "Argument s, - -> -\nArgument t, - -> -\nCallIntrinsic i32 139, - -> -\nArgument t3, - -> -\n"
            "Argument s, - -> -\nArgument str \"u\", - -> -\nCallIntrinsic i32 139, - -> -\n");
  // Chains that must not append in place. With s = "a" and t = "b", (s + t) + s should give "aba",
  // but after the first append s is already "ab", and reading it as the last piece would give
  // "abab".
  const struct {
    SemRef value;
    const char* why;
  } joins[] = {{join(join(s, t), s), "the last piece reads s"}, {join(join(t, s), t), "s is not first"}};
  for (const auto& kept : joins) {
    // Only the absence of the appending intrinsic is checked; the lines of the ordinary joins are
    // covered above.
    EXPECT_EQ(Golden(Assign(s->GetAddr(), kept.value)).find("i32 139"), std::string::npos) << kept.why;
  }
  // Through a ByRef parameter, the read of its string needs no reference
  // of its own while nothing after it could change that string.
  EXPECT_EQ(Golden(Assign(refString->GetAddr(), join(refString, t))),
            "NoCode t1, - -> -\nNoCode t2, - -> -\nPeek rs, - -> t2\nNoCode t2, - -> -\nArgument rs, - -> -\n"
            "Argument t2, - -> -\nArgument t, - -> -\nCallIntrinsic i32 139, - -> -\n");
  // Here the appended piece is the target's own string, read through the same reference, so the
  // ordinary join is kept.
  EXPECT_EQ(Golden(Assign(refString->GetAddr(), join(refString, refString))).find("i32 139"), std::string::npos);
  // A parameter that does not hold its own reference must not be grown in place.
  mContext.mOptions.mLockRefCountedParameters = 0;
  // The same assignment as the first one in this test, now with the lines of an ordinary join. The
  // option stays 0 from here on, so cases that expect an append have to come before it.
  EXPECT_EQ(Golden(Assign(s->GetAddr(), join(s, t))),
            "Unlock t1, - -> -\nArgument s, - -> -\nArgument t, - -> -\nCallIntrinsic i32 38, - -> t1\n"
            "SwapLocks t1, s -> -\nMove t1, - -> s\n");
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
