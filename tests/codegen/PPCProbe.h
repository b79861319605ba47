// Test access to the PowerPC generator: a routine of a fresh unit, the
// generator's operations, and operands made on the spot.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CodeFixture.h"
#include "codegen/CGPPC.h"
#include "codegen/Intrinsics.h"
#include "codegen/PowerPCDisassembler.h"
#include "frontend/ParseStart.h"

using Listing = std::vector<std::string>;

// Opens a routine of a fresh unit and reaches the generator's operations.
class PPCProbe : public CGPPC {
 public:
  PPCProbe() {
    mDelegate = &errors;
    mCode = SmartRef<CompiledUnit>(new CompiledUnit);
    mCode->mProcessorFamily = CompiledUnit::kPowerPCFamily;
  }

  void Open(const PPCOptions& options = PPCOptions()) {
    SetOptions(options, SimpleVector<QUORstring>());
    BeginFunction(QUORstring("f"));
  }
  // As a compile opens it, with the intrinsics' link names.
  void OpenWithIntrinsics(const PPCOptions& options = PPCOptions()) {
    SetOptions(options, InitIntrinsicNames());
    BeginFunction(QUORstring("f"));
  }

  Listing Code() const { return DisassemblePowerPC(std::vector<uint8_t>(Bytes(), Bytes() + Length())); }
  void Restart() { Rewind(); }

  // The link items recorded so far, moved into the routine's storage.
  const SimpleVector<LinkItem>& Imports() {
    MoveImportsTo(mFunc);
    return mFunc->mImports;
  }

  using CGPPC::AllocateRegister;
  using CGPPC::CopyBlock;
  using CGPPC::FindRegisterHolding;
  using CGPPC::ForgetRegisters;
  using CGPPC::FPR;
  using CGPPC::GPR;
  using CGPPC::Load64;
  using CGPPC::LoadImmediate;
  using CGPPC::LoadTacAddr;
  using CGPPC::RecordRegisterValue;
  using CGPPC::Store64;
  using CGPPC::StoreTacAddr;
  using CGPPC::mAddressedLocals;
  using CGPPC::mBranchFixups;
  using CGPPC::mCode;
  using CGPPC::mFloatParameterCount;
  using CGPPC::mFrameReferences;
  using CGPPC::mObjectBase;
  using CGPPC::mSavesCR;
  using CGPPC::mObjectBaseOffset;
  using CGPPC::mSource;
  using CGPPC::mTotalParameterSpace;

  ErrorRecorder errors;
};

class PPCOperandTest : public ::testing::Test {
 protected:
  PPCOperandTest() { MakeSharedOperands(); }

  TacAddr* Var(MainType type, uint8_t storageClass, int32_t offset, const char* name = "v") {
    mOperands.emplace_back(new TacVariable(DataType(type), storageClass, QUORstring(name), offset));
    return mOperands.back().get();
  }
  TacAddr* Stack(MainType type, int32_t offset) { return Var(type, kStackDataStorage, offset); }
  // A stack operand of any type, structures included.
  TacAddr* Of(const DataType& type, int32_t offset) {
    mOperands.emplace_back(new TacVariable(type, kStackDataStorage, QUORstring("s"), offset));
    return mOperands.back().get();
  }
  TacAddr* Const(MainType type, const ConstantValue& value) {
    mOperands.emplace_back(new TacConstant(DataType(type), value));
    return mOperands.back().get();
  }

  std::vector<std::unique_ptr<TacAddr>> mOperands;
};


inline TacLine LineOf(uint8_t op, TacAddr* a, TacAddr* b, TacAddr* result) {
  return TacLine{op, a ? a : nilTacAddr, b ? b : nilTacAddr, result ? result : nilTacAddr, 1, nullptr};
}
