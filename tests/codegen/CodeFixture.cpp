// Hand-built routines for the generator tests.
#include "CodeFixture.h"

#include <cstring>

#include "codegen/Disassembler.h"
#include "codegen/Intrinsics.h"
#include "frontend/ParseStart.h"

CodeFixture::CodeFixture() : mScopes(new ScopeList) { MakeSharedOperands(); }

TacAddr* CodeFixture::Keep(TacAddr* operand) {
  mOperands.emplace_back(operand);
  return operand;
}

void CodeFixture::Begin(const char* linkName) {
  mScope = new MethodScopeTable(QUORstring(linkName));
  int32_t index = static_cast<int32_t>(mScopes->Append(mScope));
  Line(FunctionEntry, Str(linkName), Int(index));
}

void CodeFixture::BeginWithoutScope(const char* linkName) {
  mScope = nullptr;
  Line(FunctionEntry, Str(linkName));
}

TacAddr* CodeFixture::Local(const DataType& type) {
  std::string name = "v" + std::to_string(mLocalCount++);
  return &mScope->AddSymbol(QUORstring(name.c_str()), type)->mVariable;
}

void CodeFixture::Params(const std::vector<TacAddr*>& params) {
  for (size_t i = params.size(); i-- > 0;) Line(Parameter, nullptr, nullptr, params[i]);
}

void CodeFixture::End(TacAddr* returnValue) { Line(FunctionBody, returnValue); }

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
  std::memcpy(&bits, &value, sizeof bits);
  return Const(kReal32Type, bits);
}

TacAddr* CodeFixture::Str(const char* text) {
  ConstantValue value;
  value.uString = QUORstring(text);
  return Keep(new TacConstant(DataType(kStringType), value));
}

TacAddr* CodeFixture::Global(const DataType& type, const char* name) {
  return Keep(new TacVariable(type, kGlobalDataStorage, QUORstring(name), 0));
}

TacAddr* CodeFixture::Field(const DataType& type, int32_t offset) {
  return Keep(new TacVariable(type, kObjectDataStorage, QUORstring("f"), offset));
}

void CodeFixture::Line(uint8_t op, TacAddr* a, TacAddr* b, TacAddr* result) {
  code.AddLine(op, a ? a : nilTacAddr, b ? b : nilTacAddr, result ? result : nilTacAddr, mSourceLine);
}

SmartRef<CompiledUnit> CodeFixture::Generate(const IA32Options& options) {
  CGIA32 generator;
  generator.SetOptions(options, InitIntrinsicNames());
  generator.mDelegate = &errors;
  return generator.Generate(QUORstring("Unit1"), &code, mScopes);
}

const UnitStorage* FindRoutine(const CompiledUnit& unit, const char* name) {
  for (uint32_t i = 0; i < unit.mStorages.size(); ++i) {
    if (std::strcmp(unit.mStorages[i]->mName.CString(), name) == 0) return unit.mStorages[i];
  }
  return nullptr;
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
