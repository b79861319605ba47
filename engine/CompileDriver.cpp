// The compile driver: the front end and the back end in sequence. It sets
// up the compile context from the options, keeps the program's own
// declarations as text, predeclares the Boolean constants, parses the whole
// source and, when nothing was wrong, generates the compiled unit and hands
// it what the compile context collected for it.
#include <memory>

#include "codegen/CGIA32.h"
#include "codegen/CGPPC.h"
#include "declarations/ModuleDeclaration.h"
#include "engine/CompileDebugSymbols.h"
#include "engine/CompileOptions.h"
#include "engine/EngineAssert.h"
#include "engine/ParseErrorFilter.h"
#include "frontend/Miner.h"
#include "frontend/ParseStart.h"
#include "frontend/Parser.h"
#include "frontend/Scanner.h"
#include "frontend/SrcContext.h"
#include "semantics/SemBase.h"

namespace {

// A new compile context, current, configured from the options.
std::unique_ptr<SrcContext> SetupCompile(const CompileOptions& options) {
  auto context = std::make_unique<SrcContext>();
  BeginParse(context.get());
  context->mErrorListener = options.mErrorListener;
  context->mOptions = options.mSwitches;
  context->mMethodsOnly = options.mNoProgramFrame;
  if (options.mCodeType == kCodeTypePowerPC) {
    context->mTargetBigEndian = 1;
    uint8_t machO = 0;
    options.mConstants.GetEntry(QUORstring("TargetMachO"), &machO);
    context->mTargetNotMachO = machO ? 0 : 1;
  } else if (options.mCodeType == kCodeTypeIA32) {
    context->mTargetBigEndian = 0;
  } else {
    ReportAssertion("failed assertion: \runknown code type", __FILE__, __LINE__);
  }
  return context;
}

// The program's own declarations printed back as source text; sets
// *failed when the miner could not read them.
QUORstring MineDeclarationText(const char* source, bool* failed) {
  std::unique_ptr<ModuleDeclaration> own(MineDeclarations(source, failed));
  if (!ENGINE_ASSERT(own)) return QUORstring();
  return own->PrintMembers();
}

// The generator of the code type, given its option bytes and a copy of the
// intrinsic link names; null (after the assertion) for any other type.
// With debugger symbols every variable stays where they say.
std::unique_ptr<CodeGenerator> MakeGenerator(const CompileOptions& options, bool debugSymbols) {
  if (options.mCodeType == kCodeTypePowerPC) {
    auto generator = std::make_unique<CGPPC>();
    PPCOptions target;
    target.mCodeModel = options.mPowerPCOptions[0];
    target.mSymbolAddressForm = options.mPowerPCOptions[1];
    target.mStringAddressing = options.mPowerPCOptions[2];
    target.mTracebackTables = options.mPowerPCOptions[3];
    generator->SetOptions(target, options.mIntrinsicLinkNames);
    return generator;
  }
  if (!ENGINE_ASSERT(options.mCodeType == kCodeTypeIA32)) return nullptr;
  auto generator = std::make_unique<CGIA32>();
  IA32Options target;
  target.mAlignCallStack = options.mIA32Options[kIA32AlignCallStack];
  target.mUseSSE2FloatingPointMath = options.mIA32Options[kIA32UseSSE2FloatingPointMath];
  target.mReadArgumentsInPlace = debugSymbols ? 0 : 1;
  generator->SetOptions(target, options.mIntrinsicLinkNames);
  return generator;
}

// The unit of the program's code; the generator reports its own errors to
// the options' listener.
SmartRef<CompiledUnit> GenerateUnit(const CompileOptions& options, const QUORstring& unitName,
                                    SrcContext& context, bool debugSymbols) {
  std::unique_ptr<CodeGenerator> generator = MakeGenerator(options, debugSymbols);
  if (!generator) return SmartRef<CompiledUnit>();
  generator->mDelegate = options.mErrorListener;
  return generator->Generate(unitName, context.mProgramCode->Code(), context.mAllScopes);
}

void CopyEntries(const stringmap<QUORstring>* from, stringmap<QUORstring>& to) {
  for (NameMapIterator<QUORstring> it(from); it.Next();) to.SetEntry(it.Key(), it.Value());
}

// What the unit needs of the compile beyond its code.
void CompleteUnit(CompiledUnit& unit, const QUORstring& declarationText, const QUORstring& unitName,
                  SrcContext& context, bool debugSymbols) {
  unit.mDeclarationText = declarationText;
  if (debugSymbols) WriteDebugSymbols(unitName, context, unit.mDebuggerSymbols);
  CopyEntries(&context.mInitializerMap, unit.mInitializers);
  CopyEntries(&context.mFinalizerMap, unit.mFinalizers);
  context.CollectDataBlocks(&unit.mDataBlocks);
}

// The compile of the source; mined null: the driver mines it itself.
SmartRef<CompiledUnit> CompileSource(const CompileOptions& options, const char* source, const QUORstring& unitName,
                                     ModuleDeclaration* context, bool debugSymbols,
                                     const CompileOptions::MinedText* mined) {
  if (!ENGINE_ASSERT(source) || !ENGINE_ASSERT(context)) return SmartRef<CompiledUnit>();
  std::unique_ptr<SrcContext> ourContext = SetupCompile(options);
  ourContext->blocks.Push(context);

  CompileOptions::MinedText ownMining;
  if (mined == nullptr) {
    ownMining.declarations = MineDeclarationText(source, &ownMining.failed);
    mined = &ownMining;
  }
  // The miner reads every branch of a conditional, the parser only the
  // taken one: a failed mining alone does not fail the compile.
  std::unique_ptr<ParseErrorFilter> filter;
  if (mined->failed) {
    filter = std::make_unique<ParseErrorFilter>(options.mErrorListener);
    ourContext->mErrorListener = filter.get();
  }

  options.DefineTargetConstants(context, ourContext.get());
  StartScanning(source);
  bool hadError = yyparse() != 0 || ourContext->mHadError;
  if (hadError && filter) filter->ReportHeldBackError();

  SmartRef<CompiledUnit> unit;
  if (!hadError) unit = GenerateUnit(options, unitName, *ourContext, debugSymbols);
  if (unit) CompleteUnit(*unit, mined->declarations, unitName, *ourContext, debugSymbols);

  // A parse abandoned at an error leaves the blocks it was inside open;
  // they go with the context, unowned.
  if (!hadError) ourContext->blocks.Pop(context);
  ourContext.reset();
  return unit;
}

}  // namespace

SmartRef<CompiledUnit> CompileOptions::Compile(const char* source, const QUORstring& unitName,
                                               ModuleDeclaration* context, bool debugSymbols) const {
  return CompileSource(*this, source, unitName, context, debugSymbols, nullptr);
}

SmartRef<CompiledUnit> CompileOptions::Compile(const char* source, const QUORstring& unitName,
                                               ModuleDeclaration* context, bool debugSymbols,
                                               const MinedText& mined) const {
  return CompileSource(*this, source, unitName, context, debugSymbols, &mined);
}

void CompileOptions::DefineTargetConstants(ModuleDeclaration* decls, const SrcContext* context) const {
  if (!ENGINE_ASSERT(decls) || !ENGINE_ASSERT(context)) return;
  auto define = [decls](const QUORstring& name, bool value) {
    ConstantDeclaration* constant = new ConstantDeclaration;
    constant->SetName(name);
    constant->mScope = Declaration::kPublic;
    constant->mType = DataType(kBooleanType);
    constant->SetValue(ConstantValue(int32_t(value ? 1 : 0)));
    decls->AddConstant(constant);
  };
  for (NameMapIterator<uint8_t> it(&mConstants); it.Next();) define(it.Key(), it.Value() != 0);
  define(QUORstring("TargetBigEndian"), context->mTargetBigEndian != 0);
  define(QUORstring("TargetLittleEndian"), context->mTargetBigEndian == 0);
}
