// Structure blocks compiled from source: the errors of Structure and
// field lines at their lines, and the routines a block contributes, in
// their order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StructureFixture.h"
#include "codegen/Intrinsics.h"
#include "declarations/ModuleDeclaration.h"
#include "engine/CompileOptions.h"
#include "engine/codestorage.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/Miner.h"
#include "types/TypesEntryPoints.h"

namespace {

// Compiles small sources from text to unit and compares the outcome with exact lists of errors and
// routine names. Compiled wraps a body in a module, mines and resolves its declarations and
// compiles the source against them, while its Listener turns each reported error into a Reported.
// The tests then read listener.errors and Routines(); whole vectors are compared, so an extra,
// absent or reordered entry fails. The last test uses no source text: it builds a structure by
// hand through the fixture and calls CompileStructureField directly.
struct Reported {
  int code;
  int line;  // counted from 1
  std::string argument;
  bool operator==(const Reported& other) const {
    return code == other.code && line == other.line && argument == other.argument;
  }
};

// gtest picks this operator up to print a Reported when a comparison fails; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Reported& r) {
  return out << "error " << r.code << " line " << r.line << (r.argument.empty() ? "" : " (" + r.argument + ")");
}

class Listener : public CompileErrorListener {
 public:
  bool Report(const CompileErrorRecord& record) override {
    // Just the first argument is kept. An error without arguments gives the empty string that most
    // expected lists spell as "".
    std::string argument = record.arguments.size() > 0 ? record.arguments[0].CString() : "";
    errors.push_back({record.code, static_cast<int>(record.range.startLine) + 1, argument});
    return true;
  }
  std::vector<Reported> errors;
};

// The source compiled inside a module over its own mined declarations.
struct Compiled {
  // The constructor does the whole run, and its order matters: the listener is set before anything
  // compiles, and the declarations are mined and resolved before Compile receives them. The
  // options hold the address of the listener member, so an instance has to stay where it was
  // built.
  explicit Compiled(const std::string& body) : source("Module M\n" + body + "End Module\n") {
    options.mIntrinsicLinkNames = InitIntrinsicNames();
    options.mCodeType = kCodeTypeIA32;
    options.mErrorListener = &listener;
    bool failed = false;
    declarations.reset(MineDeclarations(source.c_str(), &failed));
    ResolveDeclarations(declarations.get());
    unit = options.Compile(source.c_str(), QUORstring("unit"), declarations.get(), false);
  }
  std::vector<std::string> Routines() const {
    std::vector<std::string> names;
    // A compile that yields no unit gives an empty list rather than a null access.
    for (uint32_t i = 0; unit && i < unit->mStorages.size(); ++i) names.push_back(unit->mStorages[i]->mName.CString());
    return names;
  }

  std::string source;
  CompileOptions options;
  Listener listener;
  std::unique_ptr<ModuleDeclaration> declarations;
  // Declared last and so destroyed first: the unit's reference is dropped before the declarations
  // it was compiled against go away.
  SmartRef<CompiledUnit> unit;
};

// Lines are those of the whole source: the module line is line 1.
TEST(StructureCompileTest, FieldAndBlockErrorsAtTheirLines) {
  struct Case {
    const char* body;
    std::vector<Reported> errors;
  } cases[] = {
      {"Structure S\n size As Integer\n STRINGVALUE As Integer\n x As Integer\n X As Short\n x As Byte\n"
       "End Structure\n",
       {{22, 3, ""}, {22, 4, ""}, {22, 5, ""}, {22, 6, ""}}},
      {"Structure S\n a As Integer\nEnd Structure\nStructure S\n b As Integer\nEnd Structure\n", {{22, 5, ""}}},
      {"Structure S\n inner As S\n list(2) As S\nEnd Structure\n", {{118, 3, ""}}},
      // S and T hold each other; A, B and C meet in a cycle that D only
      // enters, which must not keep the search going.
      {"Structure S\n t As T\nEnd Structure\nStructure T\n s As S\nEnd Structure\n"
       "Structure D\n a As A\nEnd Structure\nStructure A\n b As B\nEnd Structure\n"
       "Structure B\n c As C\nEnd Structure\nStructure C\n b As B\nEnd Structure\n",
       {{118, 3, ""}, {118, 6, ""}, {118, 15, ""}, {118, 18, ""}}},
      {"Structure S\n s As String\n a(3) As String\n t As String * 8\n u(3) As String * 4\nEnd Structure\n",
       {{110, 3, ""}, {110, 4, ""}}},
      {"Structure S\n v As Variant\n a(3) As Variant\n w As WString\n w3(3) As WString\n o As Object\n"
       "End Structure\n",
       {{111, 3, "Variant"}, {111, 4, "Variant"}, {111, 6, "WString"}, {111, 7, "Object"}}},
      {"Structure S\n s As String * 0\n a(2) As String * 0\n n(3) As Integer * 4\n i As Integer * 4\n"
       "End Structure\n",
       {{116, 3, ""}, {116, 4, ""}, {117, 6, ""}}},
  };
  for (const Case& c : cases) {
    Compiled compiled(c.body);
    EXPECT_EQ(compiled.listener.errors, c.errors) << c.body;
  }
}

TEST(StructureCompileTest, ABlockGivesItsFieldRoutinesThenItsOwnThree) {
  Compiled compiled(
      "Structure Packet\n kind As Integer\n Samples(3) As Integer\n Name As String * 8\n Flags(1) As Byte\n"
      "End Structure\nStructure Empty\nEnd Structure\n");
  EXPECT_TRUE(compiled.listener.errors.empty());
  // kind is a plain scalar and adds no routine, and Flags holds single bytes and so has no
  // EndianSwap. Empty still gets its three block routines.
  EXPECT_EQ(compiled.Routines(),
            (std::vector<std::string>{"% main", "M.Packet.Samples.Get", "M.Packet.Samples.Set",
                                      "M.Packet.Samples.EndianSwap", "M.Packet.Name.Get", "M.Packet.Name.Set",
                                      "M.Packet.Flags.Get", "M.Packet.Flags.Set", "M.Packet.EndianSwap",
                                      "M.Packet.StringValue.Get", "M.Packet.StringValue.Set", "M.Empty.EndianSwap",
                                      "M.Empty.StringValue.Get", "M.Empty.StringValue.Set"}));
}

// A second block of a name gets no routines of its own, and what follows
// either block compiles in the module's scope again.
TEST(StructureCompileTest, ARejectedBlockMakesNoRoutinesAndLeavesTheScopeAsItWas) {
  Compiled compiled(
      "Structure S\n a As Integer\nEnd Structure\nStructure S\n b(1) As Integer\nEnd Structure\n"
      "Function Twice(v As Integer) As Integer\n Return v * 2\nEnd Function\n");
  // The list holds one error, so Twice, which follows the rejected block, must have compiled
  // without another.
  EXPECT_EQ(compiled.listener.errors, (std::vector<Reported>{{22, 5, ""}}));
  Compiled good("Structure S\n a As Integer\nEnd Structure\nFunction Twice(v As Integer) As Integer\n"
                " Return v * 2\nEnd Function\n");
  ASSERT_TRUE(good.listener.errors.empty());
  std::vector<std::string> routines = good.Routines();
  // back() on an empty vector is undefined, so the test stops here first.
  ASSERT_FALSE(routines.empty());
  // rfind with position 0 is a prefix test: the name may go on after "M.Twice".
  EXPECT_EQ(routines.back().rfind("M.Twice", 0), 0u) << routines.back();
}

using StructureFieldLineTest = StructureTest;

// Bounds the grammar cannot write: more than one, and one that is no
// constant. Neither gets accessors.
TEST_F(StructureFieldLineTest, BoundsThatAreNotOneConstantGetNoAccessors) {
  StructureDeclaration* s = Structure("S");
  Field(s, "a", DataType(kSInt32Type).MakeArray(1), 12, 2);
  // The pushed block stands for the Structure the field line sits in. It has to be popped again at
  // the end to leave the stack balanced.
  mContext.blocks.Push(s);
  SemRef type = NewSemIdentifier(QUORstring("Integer"));
  type->SetType(DataType(kSInt32Type));
  struct Case {
    SemRef bounds;
    int error;
  } cases[] = {
      {AppendToList(Int(2), Int(3)), 112},
      {Var("n", DataType(kSInt32Type)), 48},
  };
  for (const Case& c : cases) {
    Errors().clear();
    SemRef ident = NewSemIdentifier(QUORstring("a"));
    SemRef result = CompileStructureField(ident, c.bounds, type, SemRef());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].number, c.error);
    // Getting the identifier itself back, instead of a chain of routines, shows that no accessors
    // were made.
    EXPECT_EQ(result.Get(), ident.Get());
  }
  mContext.blocks.Pop(s);
}

}  // namespace
