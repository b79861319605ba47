// The statement compilers' code through the IA-32 generator: routines with
// their exit handlers and top-level handlers in the main body's frame
// generate without a report.
#include "statements/StatementsFixture.h"

#include "codegen/CGIA32.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Intrinsics.h"
#include "statements/StatementCode.h"

namespace {

// Runs code made by the statement compilers through the IA-32 generator and looks at the resulting
// unit. The test builds a method and a main body by hand in the parser's order, joins them into
// one program and passes that to Generate. Reports from the generator land in the fixture's
// mErrors, so an empty error list covers both stages. Routine then finds each routine's storage by
// name, and the try markers recorded there are counted.
class GenerationTest : public StatementsTest {
 protected:
  SmartRef<CompiledUnit> Generate(const SemRef& program) {
    CGIA32 generator;
    generator.SetOptions(IA32Options(), InitIntrinsicNames());
    generator.mDelegate = &mErrors;
    return generator.Generate(QUORstring("Unit1"), program->Code(), mContext.mAllScopes);
  }
  // Returns null when no storage has the name, so callers assert on the result before reading it.
  static const UnitStorage* Routine(const CompiledUnit& unit, const char* name) {
    for (uint32_t i = 0; i < unit.mStorages.size(); ++i) {
      if (unit.mStorages[i]->mName.Compare(QUORstring(name)) == 0) return unit.mStorages[i];
    }
    return nullptr;
  }
};

TEST_F(GenerationTest, MethodAndTopLevelHandlersGenerate) {
  MethodDeclaration* method = new MethodDeclaration;
  method->SetName(QUORstring("F"));
  method->SetID(QUORstring("F%i4%s"));
  method->mReturnType = DataType(kSInt32Type);
  mModule->AddMethod(method);
  SemRef scope = NewSemValue(Int32Constant(PushScope(new MethodScopeTable(QUORstring("F")))));
  SemRef params = CompileParameter(SemRef(), Ident("s"), Ident("String", DataType(kStringType)), SemRef());
  CompileMethodHeader(Ident("F"), SemRef(), params, Ident("Integer", DataType(kSInt32Type)), SemRef(), SemRef());
  SemRef finally = CompileMethodExceptionHandler(Stmt("cleanup"));
  SemRef routine = CompileMethod(Ident("F"), scope, params, SemRef(), AppendCode(CompileReturn(Int(1)), finally));

  SemRef top = NewSemCode(DataType(kNoType));
  SemRef start = CompileTryBegin();
  // The block scope exists to hold e while the catch clause is compiled. It is closed again before
  // CompileTryEnd joins body and clause.
  PushScope(new BlockScopeTable);
  SemRef e = DeclareVariable(Ident("e", DataType(kObjectType)));
  SemRef clause = CompileCatch(Stmt("caught"), e, SemRef());
  PopScope();
  top->Append(CompileTryEnd(start, AppendCode(Stmt("body"), clause)));
  SemRef program = NewSemCode(DataType(kNoType));
  // The entry line carries the same name that the lookup below uses. Main body code stands between
  // FunctionEntry and MainBody, and F's routine follows after that, so the try statement belongs
  // to the main body's frame.
  program->AddLine(FunctionEntry, mContext.StringConstant(QUORstring(kMainBodyFunctionName)),
                   Int32Constant(MainBodyFrameNumber()), nilTacAddr);
  program->Append(top);
  program->AddLine(MainBody, nilTacAddr, nilTacAddr, nilTacAddr);
  program->Append(routine);

  SmartRef<CompiledUnit> unit = Generate(program);
  ASSERT_TRUE(unit);
  EXPECT_TRUE(Errors().empty());
  const UnitStorage* main = Routine(*unit, kMainBodyFunctionName);
  const UnitStorage* f = Routine(*unit, "F%i4%s");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(main->mTryMarkers.size(), 3u);
  EXPECT_EQ(f->mTryMarkers.size(), 2u);
}

}  // namespace
