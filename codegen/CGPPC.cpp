// CGPPC: options, the routine bracket, line records and internal error
// reports.
#include "codegen/CGPPC.h"

#include "engine/EngineAssert.h"
#include "frontend/CompileErrors.h"

// A routine's code is built between BeginFunction, which rewinds the body buffer and clears what
// the previous routine left, and EndFunction, which reports branches still waiting for a label. In
// between, BeginLine and EndLine bracket each line: the first ties the current code offset to the
// source line, the second clears mCurrentLine again once the line's code is complete.
CGPPC::CGPPC() : PPCOpWriter(kBodyBufferSize), mPrologueWriter(new PrologueWriter(this)), mObjectBase(nilTacAddr) {}

CGPPC::~CGPPC() = default;

void CGPPC::SetOptions(const PPCOptions& options, const SimpleVector<QUORstring>& intrinsicLinkNames) {
  mOptions = options;
  mIntrinsicLinkNames = intrinsicLinkNames;
}

void CGPPC::CodeBufferFull() { ReportError(kErrorTooManyLinkItems); }

void CGPPC::BeginFunction(const QUORstring& name) {
  CodeGenerator::BeginFunction(name);
  Rewind();
  mLabelOffsets.clear();
  mBranchFixups.clear();
  mCondBranchFixups.clear();
  mFrameReferences.clear();
  mArguments.clear();
  mAddressedLocals.clear();
  mLocals = nullptr;
  mArgumentSpace = 0;
  // Model 1 saves LR even in a routine without calls; in the TOC model AfterCall turns this on.
  mSavesLR = mOptions.mCodeModel == 1;
  mSavesCR = false;
  mObjectBase = nilTacAddr;
  mObjectBaseOffset = 0;
  ResetRegisters();
  ScanParameters();
}

// Sizes the incoming parameters from the Parameter lines that follow the
// routine's opening line (for the main body: from the first line).
void CGPPC::ScanParameters() {
  mTotalParameterSpace = 0;
  mFloatParameterCount = 0;
  const TacLine* line = mCurrentLine != nullptr ? mCurrentLine->next : (mSource ? mSource->Head() : nullptr);
  for (; line != nullptr && line->op != FunctionBody && line->op != MainBody; line = line->next) {
    if (line->op != Parameter) continue;
    const DataType& type = line->result->mType;
    // Rounded up to whole words: 1 byte takes 4, 6 bytes take 8, and 8 stay 8.
    mTotalParameterSpace += static_cast<int32_t>((type.StorageSize() + 3) & ~3u);
    if (type.IsFloat()) ++mFloatParameterCount;
  }
}

void CGPPC::EndFunction() {
  CodeGenerator::EndFunction();
  mLocals = nullptr;
  // An entry left in either list is a branch whose distance was never filled in.
  if (!mCondBranchFixups.empty() || !mBranchFixups.empty()) ReportError(kErrorUndefinedLabel);
  ENGINE_ASSERT(!mArguments.size());
}

void CGPPC::BeginLine(const TacLine& line) {
  CodeGenerator::BeginLine(line);
  mCurrentLine = &line;
  if (mFunc != nullptr) mFunc->Add(CodeBufferLength(), line.sourceLine);
}

void CGPPC::EndLine(const TacLine& line) {
  CodeGenerator::EndLine(line);
  // A conditional branch reaches just under 0x8000 bytes forward, so starting at 0x7000 leaves
  // about 4 KB of margin.
  if (CodeBufferLength() >= kBranchIslandThreshold) CheckBranchIslands();
  mCurrentLine = nullptr;
}

void CGPPC::ReportInternal(const char* message) {
  QUORstring text("failed assertion: \r");
  text += message;
  ReportAssertion(text.CString(), "CGPPC", __LINE__);
}

void CGPPC::ReportInternalType(const char* message, const DataType& type) {
  QUORstring text(message);
  text += TypeToName(type);
  ReportInternal(text.CString());
}
