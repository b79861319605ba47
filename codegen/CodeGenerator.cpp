// The generator base: the walk over the code, the dispatch to emitters, link
// items of the routine being generated, error reports and operand classes.
#include "codegen/CodeGenerator.h"

#include "codegen/Intrinsics.h"
#include "engine/EngineAssert.h"

// Turns a list of intermediate-code lines into a CompiledUnit, with one virtual emitter call per
// line. Generate makes the unit, opens a storage for the main body and sends the lines through
// GenerateLine until the list ends or mStopGeneration is set. One storage at a time is open in
// mFunc: BeginFunction makes it, EndFunction hands it to the unit, and DropOpenFunction deletes
// one that was not finished. Link items gather in mLinkItems until MoveImportsTo gives them to a
// storage. An error report sets the stop flag, and a stopped compile returns null.
const char* const kMainBodyFunctionName = "% main";

// ---- CodeGenerator

CodeGenerator::CodeGenerator() = default;

CodeGenerator::~CodeGenerator() { DropOpenFunction(); }

void CodeGenerator::DropOpenFunction() {
  delete mFunc;
  mFunc = nullptr;
}

SmartRef<CompiledUnit> CodeGenerator::Generate(const QUORstring& unitName, const CodeList* source,
                                               const SmartRef<ScopeList>& symbols) {
  if (!ENGINE_ASSERT(source) || !ENGINE_ASSERT(symbols)) return SmartRef<CompiledUnit>();
  mSource = source;
  mSymbols = symbols;
  mCode = SmartRef<CompiledUnit>(new CompiledUnit);
  mCode->mName = unitName;
  mNotedGlobals.Reset(0);
  // NoteGlobal compares operand notes with this mark, so the new mark and the reset table together
  // start the unit with no global noted.
  mUnitPass = NewOperandPass();
  mMadeDataBlocks.clear();
  mCode->mProcessorFamily = ProcessorFamily();

  // The chain itself, not an iterator: every line of the compile passes here.
  int32_t lineCount = 0;
  if (mDelegate != nullptr) {
    for (const TacLine* line = source->Head(); line != nullptr; line = line->next) ++lineCount;
  }

  BeginFunction(QUORstring(kMainBodyFunctionName));
  mStopGeneration = false;
  int32_t lineIndex = 0;
  for (const TacLine* line = source->Head(); !mStopGeneration && line != nullptr; line = line->next) {
    GenerateLine(*line);
    if (mDelegate != nullptr) {
      // The delegate is asked after the line is generated, with an index that starts at 0. The |=
      // keeps a stop that an error in this line has already set.
      mStopGeneration |= mDelegate->ShouldStop(lineIndex, lineCount);
      ++lineIndex;
    }
  }
  if (!mStopGeneration) {
    // After a full walk the only storage that may still be open is an empty main body. Code left
    // outside a routine, or a routine without its end, fails here.
    ENGINE_ASSERT((!mFunc) or (mFunc->mName.Compare(QUORstring(kMainBodyFunctionName)) == 0 and
                               mFunc->Length() == 0));
  }
  // An open storage never reaches the unit: the empty main body, or a
  // routine cut short by a stop.
  DropOpenFunction();
  mSymbols.Clear();
  mSource = nullptr;
  if (mStopGeneration) mCode.Clear();
  return mCode;
}

void CodeGenerator::GenerateLine(const TacLine& line) {
  // Set before the emitters run, because ReportErrorWithArgs takes the line number of its report
  // from here.
  mSourceLine = line.sourceLine;
  BeginLine(line);
  DispatchLine(line);
  EndLine(line);
}

void CodeGenerator::DispatchLine(const TacLine& line) {
  switch (line.op) {
#define TAC_OP(number, name) \
  case number:               \
    Generate##name(line);    \
    break;
#include "codegen/TacOps.def"
    default:
      ENGINE_ASSERT(0);
      break;
  }
}

void CodeGenerator::BeginFunction(const QUORstring& name) {
  // A storage still open is deleted with its contents, so a routine must pass through EndFunction
  // before the next one begins.
  DropOpenFunction();
  if (!ENGINE_ASSERT(mCode)) return;
  mFunc = mCode->NewStorage();
  if (!ENGINE_ASSERT(mFunc)) return;
  mFunc->mName = name;
  mFunc->ReserveEntries(mLineEntriesHint);
}

void CodeGenerator::EndFunction() {
  if (!ENGINE_ASSERT(mFunc)) return;
  // The next BeginFunction reserves this many entries: after a routine with 40, the following one
  // starts with room for 40.
  mLineEntriesHint = mFunc->Count();
  if (ENGINE_ASSERT(mCode)) {
    mCode->mStorages.Append(mFunc);
  } else {
    delete mFunc;
  }
  // The unit now holds the storage; left set, the pointer would let DropOpenFunction delete it a
  // second time.
  mFunc = nullptr;
}

void CodeGenerator::BeginLine(const TacLine&) {}

void CodeGenerator::EndLine(const TacLine&) {}

void CodeGenerator::ReportError(uint8_t code) { ReportErrorWithArgs(code, SimpleVector<QUORstring>()); }

void CodeGenerator::ReportErrorWithArgs(uint8_t code, const SimpleVector<QUORstring>& arguments) {
  // Set before the delegate is checked, so generation stops even when nobody listens.
  mStopGeneration = true;
  if (!ENGINE_ASSERT(mDelegate)) return;
  mDelegate->Report(CompileErrorRecord(code, LineRange(mSourceLine), arguments));
}

void CodeGenerator::NoteNewGlobal(const TacAddr* global) {
  // A script's variable carries the unit's mark in its note, which no
  // routine's walk writes (those note temporaries only); a temporary goes
  // through the table.
  if (!global->IsTemporary()) {
    global->mNote.pass = mUnitPass;
  } else {
    uint32_t noted = mNotedGlobals.Size();
    // A new pointer gets the old size as its number. With 3 noted, a new one gets 3 and returns a
    // match, while a known one gets 0 to 2 and ends here.
    if (mNotedGlobals.Add(global) != noted) return;
  }
  if (!mCode->mGlobals.Contains(global->GetName()))
    mCode->mGlobals.SetEntry(global->GetName(), global->mType.StorageSize());
}

void CodeGenerator::MoveImportsTo(UnitStorage* targetFunc) {
  if (!ENGINE_ASSERT(targetFunc) || !ENGINE_ASSERT(targetFunc->mImports.size() == 0)) return;
  uint32_t count = mLinkItems.size();
  if (count == 0) return;
  targetFunc->mImports = std::move(mLinkItems);
  // Routines of a unit need much the same number: room made once, not by
  // doubling in every routine.
  mLinkItems.SetCapacity(count);
}

void CodeGenerator::OffsetImports(uint32_t delta, uint32_t count) {
  // With delta 16 and count 2, offsets 0, 8 and 40 become 16, 24 and 40.
  for (uint32_t i = 0; i < mLinkItems.size() && i < count; ++i) mLinkItems[i].offset += delta;
}

SymbolTable* CodeGenerator::EntryScope(const TacLine& line) const {
  if (line.opB == nilTacAddr) return nullptr;
  if (!ENGINE_ASSERT(mSymbols) || !ENGINE_ASSERT(line.opB->IsConstant()) ||
      !ENGINE_ASSERT(kSInt32Type == line.opB->mType.GetMainType()))
    return nullptr;
  return (*mSymbols)[static_cast<uint32_t>(line.opB->GetValue().uSInt32)];
}

bool CodeGenerator::CallsRuntimeEntry(const TacLine& line) { return line.opB == RuntimeLibraryOperand(); }

bool CodeGenerator::IsFloatOperation(const TacLine& line) {
  // opA alone decides; an opB of another kind is asserted but does not change the answer.
  if (!line.opA->mType.IsFloat()) return false;
  ENGINE_ASSERT(line.opB == nilTacAddr or line.opB->mType.IsFloat());
  return true;
}

ArithmeticClass CodeGenerator::CheckMixedTypes(const TacLine& line, ArithmeticClass a) {
  ArithmeticClass b = ClassifyType(line.opB->mType);
  if ((a == kUnsigned32Class && b == kSigned32Class) || (a == kSigned32Class && b == kUnsigned32Class))
    return kSigned32Class;
  if ((a == kUnsigned64Class && b == kSigned64Class) || (a == kSigned64Class && b == kUnsigned64Class))
    return kSigned64Class;
  // Different main types can share a class, as signed integers of 2 and 4 bytes do, and pass.
  // Signed 32-bit with signed 64-bit matches neither pair above and is reported.
  if (a != b) {
    QUORstring message("failed assertion: \r");
    message += TypeToName(line.opA->mType);
    message += " doesn't match ";
    message += TypeToName(line.opB->mType);
    ReportAssertion(message.CString(), "codegenerator", __LINE__);
  }
  return a;
}
