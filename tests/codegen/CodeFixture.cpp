// Hand-built routines for the generator tests.
#include "CodeFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "codegen/Disassembler.h"
#include "TestLinker.h"
#include "codegen/Intrinsics.h"
#include "engine/GeneratedCodeCall.h"
#include "frontend/ParseStart.h"

// Builds routines as intermediate code by hand, has a code generator turn them into a unit, and
// offers helpers to inspect or run the result. A routine is opened with Begin, filled through Line
// with operands from the factory methods, closed with End and passed to Generate. Lines, scopes
// and operands collect in the fixture, and generator errors go to its error list. RunOneLine takes
// the whole path for one operation, through linking and calling, and returns the result as raw
// bits.
TacAddr* NewVariableOperand(const DataType& type, uint8_t storage, const char* name, int32_t offset) {
  const char* dot = std::strrchr(name, '.');
  const char* digits = dot != nullptr ? dot + 1 : name;
  // The part after the last dot decides the kind of operand: exactly eight uppercase hex digits
  // make a SymbolVariable. For example, F.0000001A becomes symbol 26 with owner F, while counter,
  // or lowercase 0000001a, stays a TacVariable under its full name.
  bool temporary = std::strlen(digits) == 8 && std::strspn(digits, "0123456789ABCDEF") == 8;
  if (!temporary) return new TacVariable(type, storage, QUORstring(name), offset);
  auto* operand = new SymbolVariable(static_cast<uint32_t>(std::strtoul(digits, nullptr, 16)), type, storage);
  operand->SetOwner(dot != nullptr ? QUORstring(std::string(name, dot).c_str()) : QUORstring(), QUORstring());
  operand->mOffset = offset;
  return operand;
}

CodeFixture::CodeFixture() : mScopes(new ScopeList) { MakeSharedOperands(); }

// Records the operand in mOperands and hands the same pointer back, so a factory can create and
// register it in one expression.
TacAddr* CodeFixture::Keep(TacAddr* operand) {
  mOperands.emplace_back(operand);
  return operand;
}

void CodeFixture::Begin(const char* linkName) {
  mScope = new MethodScopeTable(QUORstring(linkName));
  // The scope is appended first because the FunctionEntry line carries its index in the list.
  int32_t index = static_cast<int32_t>(mScopes->Append(mScope));
  Line(FunctionEntry, Str(linkName), Int(index));
}

// Leaves mScope null, so Local must not be called in such a routine.
void CodeFixture::BeginWithoutScope(const char* linkName) {
  mScope = nullptr;
  Line(FunctionEntry, Str(linkName));
}

// The counter is not reset by Begin, so names stay distinct across the routines of one fixture.
// The result points into the scope's symbol and is therefore not passed to Keep.
TacAddr* CodeFixture::Local(const DataType& type) {
  std::string name = "v" + std::to_string(mLocalCount++);
  return &mScope->AddSymbol(QUORstring(name.c_str()), type)->mVariable;
}

void CodeFixture::Params(const std::vector<TacAddr*>& params) {
  // Parameter lines go out last to first: {a, b} gives b, then a. An empty list gives none.
  for (size_t i = params.size(); i-- > 0;) Line(Parameter, nullptr, nullptr, params[i]);
}

void CodeFixture::End(TacAddr* returnValue) { Line(FunctionBody, returnValue); }

// Emits a = Fib(n - 1), b = Fib(n - 2) and sum = a + b, using t for both arguments. With n = 5, t
// is 4 for the first call and 3 for the second. The operands a and b must differ, since comparing
// with a selects the amount to subtract.
void CodeFixture::FibCalls(TacAddr* n, TacAddr* t, TacAddr* a, TacAddr* b, TacAddr* sum) {
  for (TacAddr* result : {a, b}) {
    Line(Sub, n, Int(result == a ? 1 : 2), t);
    Line(Argument, t);
    Line(CallByName, LinkName("Fib"), nullptr, result);
  }
  Line(Add, a, b, sum);
}

TacAddr* CodeFixture::Int(int32_t value) { return Keep(new TacConstant(DataType(kSInt32Type), ConstantValue(value))); }

TacAddr* CodeFixture::UInt(uint32_t value) {
  return Keep(new TacConstant(DataType(kUInt32Type), ConstantValue(value, 0u)));
}

TacAddr* CodeFixture::Const(MainType type, uint32_t low, uint32_t high) {
  return Keep(new TacConstant(DataType(type), ConstantValue(low, high)));
}

TacAddr* CodeFixture::Dbl(double value) { return Keep(new TacConstant(DataType(kReal64Type), ConstantValue(value))); }

TacAddr* CodeFixture::Sgl(float value) {
  uint32_t bits;
  // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000.
  std::memcpy(&bits, &value, sizeof bits);
  return Const(kReal32Type, bits);
}

TacAddr* CodeFixture::Str(const char* text) {
  // A reference to the map slot, so the assignment below also stores the new operand for the next
  // request with the same text.
  TacAddr*& operand = mStrings[text];
  if (operand != nullptr) return operand;
  ConstantValue value;
  value.uString = QUORstring(text);
  operand = Keep(new TacConstant(DataType(kStringType), value));
  return operand;
}

TacAddr* CodeFixture::Global(const DataType& type, const char* name) {
  return Keep(NewVariableOperand(type, kGlobalDataStorage, name));
}

TacAddr* CodeFixture::Field(const DataType& type, int32_t offset) {
  // Fields share one name and are told apart by offset.
  return Keep(new TacVariable(type, kObjectDataStorage, QUORstring("f"), offset));
}

void CodeFixture::Line(uint8_t op, TacAddr* a, TacAddr* b, TacAddr* result) {
  // Null stands for an absent operand and is replaced by the shared nil operand.
  code.AddLine(op, a ? a : nilTacAddr, b ? b : nilTacAddr, result ? result : nilTacAddr, mSourceLine);
}

SmartRef<CompiledUnit> CodeFixture::Generate(const IA32Options& options) {
  CGIA32 generator;
  generator.SetOptions(options, InitIntrinsicNames());
  return Generate(generator);
}

SmartRef<CompiledUnit> CodeFixture::Generate(CodeGenerator& generator) {
  generator.mDelegate = &errors;
  return generator.Generate(QUORstring("Unit1"), &code, mScopes);
}

// Returns the first routine with that name, or null if there is none.
const UnitStorage* FindRoutine(const CompiledUnit& unit, const char* name) {
  for (uint32_t i = 0; i < unit.mStorages.size(); ++i) {
    if (std::strcmp(unit.mStorages[i]->mName.CString(), name) == 0) return unit.mStorages[i];
  }
  return nullptr;
}

std::vector<std::string> LinkItemNames(const UnitStorage& routine) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < routine.mImports.size(); ++i) names.push_back(routine.mImports[i].mName.CString());
  return names;
}

std::vector<uint8_t> BytesOf(const CodeStorage& storage) {
  return std::vector<uint8_t>(storage.Bytes(), storage.Bytes() + storage.Length());
}

std::vector<std::string> Disassembly(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> texts;
  for (const DecodedInstruction& instruction : DisassembleIA32(bytes)) texts.push_back(instruction.text);
  return texts;
}

std::vector<std::string> Disassembly(const CodeStorage& storage) { return Disassembly(BytesOf(storage)); }

IA32Options AlignedOptions() {
  IA32Options options;
  options.mAlignCallStack = 1;
  return options;
}

// Goes through uint32_t so that the upper half of the bits is zero: -1 is held as
// 0x00000000FFFFFFFF, whereas I64 sets all 64 bits.
TypedValue I32(int32_t v) { return {kSInt32Type, static_cast<uint32_t>(v)}; }
TypedValue U32(uint32_t v) { return {kUInt32Type, v}; }
TypedValue I64(int64_t v) { return {kSInt64Type, static_cast<uint64_t>(v)}; }
TypedValue U64(uint64_t v) { return {kUInt64Type, v}; }
// Currency counts ten-thousandths, so 1.5 is passed as 15000.
TypedValue Cur(int64_t tenThousandths) { return {kCurrencyType, static_cast<uint64_t>(tenThousandths)}; }
TypedValue F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return {kReal64Type, bits};
}
TypedValue F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return {kReal32Type, bits};
}
TypedValue Of(MainType type, uint64_t bits) { return {type, bits}; }

namespace {

bool IsEightByte(MainType type) {
  return type == kSInt64Type || type == kUInt64Type || type == kCurrencyType || type == kReal64Type;
}

// Eight-byte values, Doubles included, are passed as their 64 raw bits; other types take one
// 32-bit word.
void AddArgument(GeneratedCallArguments& arguments, const TypedValue& value) {
  if (IsEightByte(value.type)) {
    arguments.Int64(value.bits);
  } else {
    arguments.Word(static_cast<uint32_t>(value.bits));
  }
}

}  // namespace

uint64_t RunOneLine(uint8_t op, TypedValue a, TypedValue b, MainType resultType, const IA32Options& options) {
  CodeFixture f;
  f.Begin("F");
  TacAddr* opA = f.Local(a.type);
  // A second operand of kNoType marks a unary operation, which gets one parameter.
  TacAddr* opB = b.type == kNoType ? nullptr : f.Local(b.type);
  TacAddr* result = f.Local(resultType);
  if (opB != nullptr) {
    f.Params({opA, opB});
  } else {
    f.Params({opA});
  }
  f.Line(op, opA, opB, result);
  f.End(result);
  SmartRef<CompiledUnit> unit = f.Generate(options);
  if (!unit) {
    // Zero can also be a valid result, so a failure is recorded in the test before returning it.
    ADD_FAILURE() << "no unit";
    return 0;
  }
  TestLinker linker(TestLinker::RuntimeEntries());
  if (!linker.Link(*unit)) {
    ADD_FAILURE() << linker.Failure();
    return 0;
  }
  GeneratedCallArguments arguments;
  // Arguments are added in the order given to Params, a before b.
  AddArgument(arguments, a);
  if (opB != nullptr) AddArgument(arguments, b);
  const void* entry = linker.Entry("F");
  // This test must precede IsEightByte, which also accepts kReal64Type and would fetch the result
  // as an integer. A Single also comes back through CallDouble and is narrowed before its bits are
  // taken.
  if (resultType == kReal64Type) return F64(arguments.CallDouble(entry)).bits;
  if (resultType == kReal32Type) return F32(static_cast<float>(arguments.CallDouble(entry))).bits;
  if (IsEightByte(resultType)) return arguments.Call64(entry);
  return arguments.Call(entry);
}
