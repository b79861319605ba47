// The compile driver on real sources: which sources give a unit, which
// errors reach the listener (all, or only syntax errors after a failed
// mining, yet never none for a failed compile), the predeclared constants,
// the compile context's life, and the debugger tables of routine scopes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codegen/Intrinsics.h"
#include "declarations/ModuleDeclaration.h"
#include "engine/CompileDebugSymbols.h"
#include "engine/CompileOptions.h"
#include "frontend/DeclarationResolution.h"
#include "frontend/Miner.h"
#include "frontend/ParseStart.h"
#include "frontend/SrcContext.h"
#include "support/AssertionCapture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

namespace {

// Only the code and the start line are compared, so an expected error can be written as a short
// literal such as Reported{1, 1}.
struct Reported {
  int code;
  int line;  // as the record carries it: the first line is 0
  bool operator==(const Reported& other) const { return code == other.code && line == other.line; }
};

// GoogleTest picks this operator up when it prints a Reported, so a failed match shows codes and
// lines instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Reported& r) {
  return out << "error " << r.code << " line " << r.line;
}

class Listener : public CompileErrorListener {
 public:
  // Copies two numbers out of the record and keeps no reference to it. The errors stay in the
  // order they were reported, which the ElementsAre checks and errors[0] rely on.
  bool Report(const CompileErrorRecord& record) override {
    errors.push_back({record.code, static_cast<int>(record.range.startLine)});
    return true;
  }
  std::vector<Reported> errors;
};

// One compile of a source over its own mined and resolved declarations.
struct Compiled {
  // Runs the whole sequence in the constructor: set the options, mine the text, resolve the
  // declarations, then compile the same text against them. The options hold the address of the
  // listener member, so a Compiled must stay where it was built.
  Compiled(const std::string& text, uint8_t codeType = kCodeTypeIA32, bool debugSymbols = false,
           uint8_t profileCode = 0)
      : source(text + "\n") {
    options.mSwitches.mProfileCode = profileCode;
    options.mIntrinsicLinkNames = InitIntrinsicNames();
    options.mCodeType = codeType;
    options.mIA32Options[kIA32AlignCallStack] = 1;
    options.mErrorListener = &listener;
    // The flag is not read here, since these tests judge the outcome by the unit and the listener.
    // Tests that depend on a failed mining establish it first with MinerFails.
    bool failed = false;
    declarations.reset(MineDeclarations(source.c_str(), &failed));
    ResolveDeclarations(declarations.get());
    unit = options.Compile(source.c_str(), QUORstring("unit"), declarations.get(), debugSymbols);
  }

  const ConstantDeclaration* Constant(const char* name) const {
    return declarations->FindConstant(QUORstring(name));
  }

  std::string source;
  CompileOptions options;
  Listener listener;
  // Members are destroyed in reverse order, so the reference to the unit is dropped before the
  // declarations it was compiled from.
  std::unique_ptr<ModuleDeclaration> declarations;
  SmartRef<CompiledUnit> unit;
};

TEST(CompileDriverTest, AnEmptySourceGivesAUnitWithItsMainBodyAndNoError) {
  Compiled c("");
  ASSERT_TRUE(c.unit);
  EXPECT_THAT(c.listener.errors, IsEmpty());
  EXPECT_EQ(c.unit->mProcessorFamily, CompiledUnit::kIA32Family);
  // Stops the test before index 0 is read from an empty list.
  ASSERT_GE(c.unit->mStorages.size(), 1u);
  EXPECT_STREQ(c.unit->mStorages[0]->mName.CString(), "% main");
  EXPECT_EQ(gContext, nullptr);
}

TEST(CompileDriverTest, DeclarationsCompileAndTheirTextIsKeptWithTheUnit) {
  Compiled c("Const limit = 10\nConst name = \"x\"\n");
  ASSERT_TRUE(c.unit);
  EXPECT_THAT(c.listener.errors, IsEmpty());
  std::string text = c.unit->mDeclarationText.CString();
  EXPECT_NE(text.find("limit"), std::string::npos) << text;
  EXPECT_NE(text.find("name"), std::string::npos) << text;
}

TEST(CompileDriverTest, ErrorsGiveNoUnitAndReachTheListenerWithTheirLines) {
  Compiled syntax("Const a = 1\n)(\n");
  EXPECT_FALSE(syntax.unit);
  EXPECT_THAT(syntax.listener.errors, ElementsAre(Reported{1, 1}));
  Compiled pragma("Const a = 1\n#pragma Whatever\n");
  EXPECT_FALSE(pragma.unit);
  EXPECT_THAT(pragma.listener.errors, ElementsAre(Reported{kErrorUnknownPragma, 1}));
  EXPECT_EQ(gContext, nullptr);
}

// A parse abandoned inside a declaration body leaves that block open; the
// compile still ends with the syntax error and no internal report (the
// guard of AssertionCapture.h fails the test on any).
TEST(CompileDriverTest, ASyntaxErrorInsideAnyBlockEndsTheCompileCleanly) {
  // The first sources break a line inside a block, most of them with the closing lines still
  // present. The last four also leave their blocks open at the end of the text, three of them
  // without any malformed line before it.
  const char* sources[] = {
      "Module M\n  Structure S\n    a As Integer\n    b As ) Integer\n  End Structure\nEnd Module\n",
      "Module M\n  Enum E\n    A\n    B = (\n  End Enum\nEnd Module\n",
      "Module M\n  Sub F()\n  End Sub\n  )(\nEnd Module\n",
      "Class C\n  Dim x As Integer\n  )(\nEnd Class\n",
      "Class C\n  Sub F()\n    Print (\n  End Sub\nEnd Class\n",
      "Class C\n  Property P As Integer\n    Get\n      Return )\n    End Get\n  End Property\nEnd Class\n",
      "Interface I\n  Sub F(\nEnd Interface\n",
      "Sub F()\n  Dim x As = 1\nEnd Sub\n",
      "Structure S\n  a As Integer\n  b As ) Integer\nEnd Structure\n",
      "Enum E\n  A\n  B )\nEnd Enum\n",
      "Module M\n  Module N\n    Class C\n      Sub F()\n        If (\n",
      "Module M\n  Structure S\n    a As Integer\n",
      "Module M\n  Enum E\n    A\n",
      "Class C\n  Sub F()\n",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Compiled c(source);
    EXPECT_FALSE(c.unit);
    // Contains lets further errors accompany the syntax error, because what follows a broken line
    // differs from source to source.
    EXPECT_THAT(c.listener.errors, Contains(Field(&Reported::code, 1)));
    // Checked in every round, so a context left set is blamed on the source that left it and not
    // on a later one.
    EXPECT_EQ(gContext, nullptr);
  }
}

// Mines without resolving or compiling and gives only the miner's verdict; the module is released
// on return. Asserting it first proves that a source really takes the path of a failed mining.
bool MinerFails(const char* source) {
  bool failed = false;
  std::unique_ptr<ModuleDeclaration> module(MineDeclarations(source, &failed));
  return failed;
}

TEST(CompileDriverTest, AfterAFailedMiningOnlySyntaxErrorsPass) {
  const char* source = "#pragma Whatever\n)(\nModule M\n";
  ASSERT_TRUE(MinerFails(source));
  Compiled c(source);
  EXPECT_FALSE(c.unit);
  // Without this the loop below would pass on an empty list, and errors[0] would read past its
  // end.
  ASSERT_FALSE(c.listener.errors.empty());
  for (const Reported& error : c.listener.errors) EXPECT_EQ(error.code, 1) << error;
  EXPECT_EQ(c.listener.errors[0].line, 1);
}

// The miner reads every branch of a directive, the parser only the one taken.
TEST(CompileDriverTest, AFailedMiningInABranchNotCompiledFailsNothing) {
  // The unclosed module stands in the branch not taken: it fails the miner, but the parser never
  // meets it.
  const char* source = "#if False\nModule M\n#endif\nConst a = 1\n";
  ASSERT_TRUE(MinerFails(source));
  Compiled c(source);
  EXPECT_TRUE(c.unit);
  EXPECT_THAT(c.listener.errors, IsEmpty());
}

TEST(CompileDriverTest, ACompileWhoseErrorsWereAllHeldBackReportsTheFirst) {
  const char* source = "#if False\nModule M\n#endif\n#pragma Whatever\n#pragma Other\n";
  ASSERT_TRUE(MinerFails(source));
  Compiled c(source);
  EXPECT_FALSE(c.unit);
  EXPECT_THAT(c.listener.errors, ElementsAre(Reported{kErrorUnknownPragma, 3}));
}

TEST(CompileDriverTest, TheTargetConstantsFollowTheCodeTypeAfterTheCallersOwn) {
  struct Case {
    uint8_t codeType;
    int bigEndian;
  };
  // The code type and the context's byte order are set to agree in each case, so the test does not
  // tell which of the two decides the constants.
  for (const Case& k : {Case{kCodeTypeIA32, 0}, Case{kCodeTypePowerPC, 1}}) {
    CompileOptions options;
    options.mCodeType = k.codeType;
    // "Yes" goes in before "No", so the expected list also shows that the caller's constants keep
    // their order of entry and are not sorted.
    options.mConstants.SetEntry(QUORstring("Yes"), 1);
    options.mConstants.SetEntry(QUORstring("No"), 0);
    SrcContext context;
    context.mTargetBigEndian = static_cast<uint8_t>(k.bigEndian);
    ModuleDeclaration decls;
    options.DefineTargetConstants(&decls, &context);
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < decls.Constants().size(); ++i) {
      const ConstantDeclaration* constant = decls.Constants()[i];
      EXPECT_EQ(constant->mType.GetMainType(), kBooleanType);
      EXPECT_EQ(constant->GetScope(), Declaration::kPublic);
      lines.push_back(std::string(constant->GetName().CString()) + "=" +
                      std::to_string(constant->GetValue().uSInt32));
    }
    // Exactly one constant of the pair is 1: for PowerPC bigEndian is 1, which gives
    // TargetBigEndian=1 and TargetLittleEndian=0.
    EXPECT_THAT(lines, ElementsAre("Yes=1", "No=0", "TargetBigEndian=" + std::to_string(k.bigEndian),
                                   "TargetLittleEndian=" + std::to_string(1 - k.bigEndian)));
  }
}

TEST(CompileDriverTest, ScriptsSeeThePredeclaredConstants) {
  // The #else branch holds a syntax error, so the compile succeeds only if TargetLittleEndian is
  // already defined and true when the directive is read.
  Compiled little("#if TargetLittleEndian\nDim a As Integer\n#else\n)(\n#endif\n");
  EXPECT_TRUE(little.unit);
  EXPECT_THAT(little.listener.errors, IsEmpty());
  ASSERT_NE(little.Constant("TargetBigEndian"), nullptr);
  EXPECT_EQ(little.Constant("TargetBigEndian")->GetValue().uSInt32, 0);
  // The name is written in lower case on purpose: the lookup has to ignore case.
  EXPECT_EQ(little.Constant("targetlittleendian")->GetValue().uSInt32, 1);
}

// Gives one string per routine in storage order. The length is passed explicitly because machine
// code contains zero bytes, which would end a plain C string early.
std::vector<std::string> RoutineBytes(const CompiledUnit& unit) {
  std::vector<std::string> routines;
  for (uint32_t i = 0; i < unit.mStorages.size(); ++i) {
    const UnitStorage& routine = *unit.mStorages[i];
    routines.push_back(std::string(reinterpret_cast<const char*>(routine.Bytes()), routine.Length()));
  }
  return routines;
}

TEST(CompileDriverTest, TheProfileSwitchChangesNoCode) {
  const std::string source = "Function F(n As Integer) As Integer\nReturn n * 2\nEnd Function\nDim x As Integer = F(3)\n";
  Compiled plain(source);
  Compiled profiled(source, kCodeTypeIA32, false, 1);
  ASSERT_TRUE(plain.unit);
  ASSERT_TRUE(profiled.unit);
  EXPECT_EQ(RoutineBytes(*plain.unit), RoutineBytes(*profiled.unit));
  // Two routines, the main body and F. The count keeps the comparison above from passing on two
  // empty lists.
  EXPECT_EQ(RoutineBytes(*plain.unit).size(), 2u);
}

TEST(CompileDriverTest, CodeTypeZeroIsGeneratedForPowerPC) {
  constexpr uint32_t kReturnToLinkRegister = 0x4E800020;  // blr
  // Mixes integer and floating-point parameters, recursion, strings and a Try with Finally, so
  // that the generator meets more than straight-line code.
  const std::string source =
      "Function F(n As Integer, d As Double) As Double\nIf n > 1 Then\nReturn d * F(n - 1, d)\nEnd If\n"
      "Return d\nEnd Function\nDim s As String = \"x\"\nTry\nDim r As Double = F(3, 1.5)\ns = s + \"y\"\n"
      "Finally\ns = \"\"\nEnd Try\n";
  Compiled c(source, kCodeTypePowerPC);
  EXPECT_THAT(c.listener.errors, IsEmpty());
  ASSERT_TRUE(c.unit);
  EXPECT_EQ(c.unit->mProcessorFamily, CompiledUnit::kPowerPCFamily);
  ASSERT_EQ(c.unit->mStorages.size(), 2u);
  EXPECT_STREQ(c.unit->mStorages[0]->mName.CString(), "% main");
  for (uint32_t i = 0; i < c.unit->mStorages.size(); ++i) {
    const UnitStorage& routine = *c.unit->mStorages[i];
    EXPECT_TRUE(routine.IsBigEndian());
    // Length() - 4 below is unsigned and would wrap around for a shorter routine. PowerPC
    // instructions are four bytes each, hence the check for a multiple of 4 and the read of the
    // last word.
    ASSERT_GE(routine.Length(), 4u);
    EXPECT_EQ(routine.Length() % 4, 0u);
    EXPECT_EQ(routine.Read32(routine.Length() - 4), kReturnToLinkRegister) << routine.mName.CString();
  }
  EXPECT_EQ(gContext, nullptr);
}

// A class's record: static data registered by an initializer for PowerPC,
// made by the program's code at run time for IA-32.
TEST(CompileDriverTest, OnlyPowerPCClassesGetStaticRecords) {
  const std::string source = "Class A\nDim n As Integer\nSub Bump()\nn = n + 1\nEnd Sub\nEnd Class\nDim x As A\n";
  for (uint8_t codeType : {kCodeTypePowerPC, kCodeTypeIA32}) {
    Compiled c(source, codeType);
    EXPECT_THAT(c.listener.errors, IsEmpty());
    ASSERT_TRUE(c.unit);
    std::vector<std::string> initializers;
    // Next() both advances and tells whether there is an entry, so it has to run before the first
    // Key().
    for (NameMapIterator<QUORstring> it(&c.unit->mInitializers); it.Next();) initializers.push_back(it.Key().CString());
    EXPECT_EQ(initializers, codeType == kCodeTypePowerPC ? std::vector<std::string>{"A.__ctbl"} : std::vector<std::string>{})
        << int(codeType);
  }
}

TEST(CompileDriverTest, AnUnknownCodeTypeIsReportedAtSetUp) {
  // Must exist before the compile, since the assertion is raised inside the constructor of
  // Compiled.
  AssertionCapture capture;
  Compiled c("", 7);
  EXPECT_FALSE(c.unit);
  ASSERT_GE(capture.Count(), 1u);
  // The escape is \r alone, followed by the word "unknown": a carriage return separates the
  // heading from the message.
  EXPECT_EQ(capture.Messages()[0], "failed assertion: \runknown code type");
  EXPECT_EQ(gContext, nullptr);
}

TEST(CompileDebugSymbolsTest, TypeNamesShowArraysReferencesAndDeclaredTypes) {
  // The brackets hold one comma fewer than the array has dimensions: one gives "()", two give
  // "(,)". A reference adds nothing to the name, and a type declared in a module is shown with the
  // module's name in front.
  EXPECT_STREQ(DebugTypeName(DataType(kSInt32Type).MakeArray(1)).CString(), "Int32()");
  EXPECT_STREQ(DebugTypeName(DataType(kReal64Type).MakeArray(2)).CString(), "Double(,)");
  EXPECT_STREQ(DebugTypeName(DataType(kStringType).MakeReference()).CString(), "String");
  Compiled c("Module M\nStructure S\nx As Integer\nEnd Structure\nEnd Module\n");
  const TypeDeclaration* structure = c.declarations->FindModule(QUORstring("M"))->FindType(QUORstring("S"));
  ASSERT_NE(structure, nullptr);
  EXPECT_STREQ(DebugTypeName(structure->GetDataType()).CString(), "M.S");
}

TEST(CompileDebugSymbolsTest, RoutineScopesWithVariablesGetTablesWhenAskedFor) {
  // Empty has no variables and so gets no table, which leaves one for Full. Its start line is 2
  // because the two lines of Empty are 0 and 1.
  const std::string source = "Sub Empty()\nEnd Sub\nSub Full()\nDim grid(2, 3) As Double\nDim n As Integer\nEnd Sub\n";
  Compiled without(source);
  ASSERT_TRUE(without.unit) << ::testing::PrintToString(without.listener.errors);
  EXPECT_EQ(without.unit->mDebuggerSymbols.scopeSymbols.size(), 0u);
  Compiled with(source, kCodeTypeIA32, true);
  ASSERT_TRUE(with.unit);
  const OwningVector<DebugSymbolList>& tables = with.unit->mDebuggerSymbols.scopeSymbols;
  ASSERT_EQ(tables.size(), 1u);
  const DebugSymbolList& full = *tables[0];
  // This is the unit name that the constructor of Compiled passes to Compile.
  EXPECT_STREQ(full.mSuperclassName.CString(), "unit");
  EXPECT_EQ(full.mStartLine, 2u);
  ASSERT_EQ(full.Count(), 2u);
  EXPECT_STREQ(full.Item(0).mName.CString(), "grid");
  EXPECT_STREQ(full.Item(0).mTypeName.CString(), "Double(,)");
  EXPECT_EQ(full.Item(0).mStorageClass, kStackDataStorage);
  EXPECT_STREQ(full.Item(1).mTypeName.CString(), "Int32");
  EXPECT_EQ(full.Item(1).mSize, 4u);
}

TEST(CompileDebugSymbolsTest, ABlockInARoutineListsItsOwnVariablesInATableOfItsOwn) {
  Compiled c("Sub Tally()\nDim outer As Integer\nWhile outer < 3\nDim inner As Double\nouter = outer + 1\nWend\nEnd Sub\n",
             kCodeTypeIA32, true);
  ASSERT_TRUE(c.unit) << ::testing::PrintToString(c.listener.errors);
  const OwningVector<DebugSymbolList>& tables = c.unit->mDebuggerSymbols.scopeSymbols;
  // The routine's table comes first and the block's second; the loops below index both, so the
  // count has to be certain.
  ASSERT_EQ(tables.size(), 2u);
  std::vector<std::string> routine, block;
  for (uint32_t i = 0; i < tables[0]->Count(); ++i) routine.push_back(tables[0]->Item(i).mName.CString());
  for (uint32_t i = 0; i < tables[1]->Count(); ++i) block.push_back(tables[1]->Item(i).mName.CString());
  EXPECT_THAT(routine, ElementsAre("outer"));
  EXPECT_THAT(block, ElementsAre("inner"));
  EXPECT_STREQ(tables[1]->Name().CString(), "");
  EXPECT_EQ(tables[1]->mStartLine, 2u);
}

}  // namespace
