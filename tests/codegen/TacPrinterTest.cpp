// The golden-text form of intermediate code.
#include "codegen/TacPrinter.h"

#include <gtest/gtest.h>

#include <memory>

#include "CodeFixture.h"
#include "codegen/InterRep.h"
#include "codegen/Intrinsics.h"
#include "frontend/ParseStart.h"
#include "support/AssertionCapture.h"

namespace {

// Builds one operand for each printed form, puts them into a code list and compares the whole
// printed text at once. The shared operands are made first because the lines use nilTacAddr and
// gTrue. The operands are locals that the list points to, so they have to outlive the printing.
TEST(TacPrinter, PrintsEveryPlaceInItsFixedForm) {
  MakeSharedOperands();
  ConstantValue text;
  text.uString = QUORstring("x");
  TacConstant three(DataType(kSInt32Type), ConstantValue(3));
  TacConstant half(DataType(kReal64Type), ConstantValue(2.5));
  TacConstant tenth(DataType(kReal64Type), ConstantValue(0.1));
  TacConstant str(DataType(kStringType), text);
  // The low half comes first: 0 and 1 make 1 * 2^32 + 0, printed as 4294967296.
  TacConstant big(DataType(kUInt64Type), ConstantValue(0u, 1u));
  TacConstant red(DataType(kColorType), ConstantValue(0xFF0000));
  // Printed as L12 by Label and as the target of IfLTI, although a constant of the same type
  // prints as i32 in a Move.
  TacConstant label(DataType(kSInt32Type), ConstantValue(12));
  TacVariable global(DataType(kSInt32Type), kGlobalDataStorage, QUORstring("name"), 0);
  TacVariable local(DataType(kReal64Type), kStackDataStorage, QUORstring("d"), 8);
  TacVariable field(DataType(kStringType), kObjectDataStorage, QUORstring("title"), 4);
  std::unique_ptr<TacAddr> temp(NewVariableOperand(DataType(kStringType), kStackDataStorage, "0000002A", 12));
  // Named like a temporary, but a script's.
  TacVariable lookalike(DataType(kSInt32Type), kGlobalDataStorage, QUORstring("DEADBEEF"), 0);

  CodeList code;
  code.AddLine(Move, &three, nilTacAddr, &global, 1);
  code.AddLine(Add, &half, &tenth, &local, 1);
  code.AddLine(CallIntrinsic, GetIntrinsic(kIntrinsicRuntimeAddString), nilTacAddr, temp.get(), 2);
  code.AddLine(Move, &three, nilTacAddr, &lookalike, 2);
  code.AddLine(Argument, &str, nilTacAddr, nilTacAddr, 2);
  code.AddLine(Label, &label, nilTacAddr, nilTacAddr, 3);
  code.AddLine(IfLTI, &field, &big, &label, 3);
  code.AddLine(Move, &red, nilTacAddr, gTrue, 4);
  // The last argument of AddLine, 1 to 4 here, leaves no trace in the text.
  EXPECT_EQ(PrintCodeList(code),
            "Move i32 3, - -> g:name\n"
            "Add f64 2.5, f64 0.1 -> s:d\n"
            "CallIntrinsic i32 38, - -> t:0000002A\n"
            "Move i32 3, - -> g:DEADBEEF\n"
            "Argument str \"x\", - -> -\n"
            "Label L12, - -> -\n"
            "IfLTI o:title, u64 4294967296 -> L12\n"
            "Move color &cFF0000, - -> bool 1\n");
}

}  // namespace
