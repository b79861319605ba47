// Compiler-made routines: the frame every structure routine is built in,
// and the names and type tests the structure compiler shares.
#include "codegen/Intrinsics.h"
#include "declarations/StructureDeclaration.h"
#include "engine/EngineAssert.h"
#include "engine/utility.h"
#include "frontend/SrcContext.h"
#include "frontend/ParseStart.h"
#include "semantics/SemanticsEntryPoints.h"
#include "types/ClassCompiler.h"
#include "types/StructureCompiler.h"

const char kEndianSwapName[] = "EndianSwap";
const char kGetName[] = "Get";
const char kSetName[] = "Set";
const char kStringValueName[] = "StringValue";
const char kSizeName[] = "Size";

// Pushes the routine's scope and writes its entry line, so each object has to be ended with
// Finish, which pops the scope again.
CompilerMadeRoutine::CompilerMadeRoutine(const QUORstring& scopeName, const QUORstring& linkName)
    : mCode(BeginGeneratedRoutine(linkName, scopeName.CString())) {}

TacAddr* CompilerMadeRoutine::Temp(const DataType& type) { return mCode->NewTemp(type, nullptr)->GetAddr(); }

void CompilerMadeRoutine::Receive(TacAddr* parameter) { Line(Parameter, nilTacAddr, nilTacAddr, parameter); }

// The arguments are emitted in list order and must come directly before the Call or CallRuntime
// that takes them.
void CompilerMadeRoutine::Pass(std::initializer_list<TacAddr*> arguments) {
  for (TacAddr* argument : arguments) Line(Argument, argument);
}

void CompilerMadeRoutine::Line(uint8_t op, TacAddr* opA, TacAddr* opB, TacAddr* result) {
  mCode->AddLine(op, opA, opB, result);
}

void CompilerMadeRoutine::Call(const QUORstring& linkName, TacAddr* result) {
  Line(CallByName, StringOperand(linkName), nilTacAddr, result);
}

void CompilerMadeRoutine::CallRuntime(int32_t intrinsic, TacAddr* result) {
  Line(CallIntrinsic, GetIntrinsic(intrinsic), nilTacAddr, result);
}

// The last step: it writes the closing line with the returned operand, pops the scope and clears
// the temporaries. Operands obtained from Temp are not to be used in new lines after it.
SemRef CompilerMadeRoutine::Finish(TacAddr* returned) {
  EndGeneratedRoutine(mCode, returned);
  return mCode;
}

TacAddr* StringOperand(const QUORstring& text) { return gContext->StringConstant(text); }

// Looks through one reference at most: a structure and a reference to one both give the
// declaration, while a reference to a reference gives null, as does a structure type without a
// declaration.
StructureDeclaration* StructureOfType(const DataType& type) {
  DataType through = type.GetMainType() == kReferenceType ? type.GetElementDataType() : type;
  Declaration* decl = through.Declaration();
  if (through.GetMainType() != kStructureType || decl == nullptr || !decl->IsA(Declaration::kStructure)) return nullptr;
  return static_cast<StructureDeclaration*>(decl);
}

// Text and unresolved elements are left alone, and so are single bytes.
bool ArrayElementsAreSwapped(const DataType& elementType) {
  MainType main = elementType.GetMainType();
  if (main == kNoType || main == kNamedType || main == kStringType) return false;
  // A two-byte element gives true and a one-byte element false, since a single byte has no order
  // to reverse.
  return elementType.StorageSize() > 1;
}

// The comparison ignores case, so "SIZE" and "stringvalue" are reserved too. "Get", "Set" and
// "EndianSwap" are not covered by this test.
bool IsReservedMemberName(const QUORstring& name) {
  return CStringCompareNoCase(name.CString(), kSizeName) == 0 ||
         CStringCompareNoCase(name.CString(), kStringValueName) == 0;
}
