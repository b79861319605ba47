// Arrays of each kind as routine variables, a 12-byte structure type, and
// printed code with its result, on top of the semantics fixture.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "declarations/StructureDeclaration.h"
#include "semantics/SemanticsFixture.h"
#include "types/ArrayCompiler.h"
#include "types/TypesEntryPoints.h"

class ArrayTest : public SemanticsTest {
 protected:
  ArrayTest() {
    mPoint->Lock();
    mPoint->SetName(QUORstring("Point"));
    mPoint->mSize = 12;
  }
  ~ArrayTest() override { mPoint->Unlock(); }

  DataType PointType() const { return DataType(kStructureType, mPoint); }
  SemRef Array(const char* name, const DataType& element, uint8_t dimensions = 1) {
    return Var(name, element.MakeArray(dimensions));
  }
  static SemRef List(std::initializer_list<SemRef> values) {
    SemRef list;
    for (const SemRef& v : values) list = AppendToList(list, v);
    return list;
  }
  static SemRef Ident(const char* name) { return NewSemIdentifier(QUORstring(name)); }
  // The lines, then "=> " and the result operand, temporaries renumbered
  // across both.
  static std::string Printed(const SemRef& value) {
    if (!value) return "<empty>";
    std::string lines = value->Code() != nullptr ? PrintCodeList(*value->Code()) : "";
    return RenameOperands(lines + "=> " + PrintOperand(value->GetAddr()));
  }
  std::vector<int> ErrorNumbers() const {
    std::vector<int> numbers;
    for (const ReportedError& e : mErrors.mErrors) numbers.push_back(e.number);
    return numbers;
  }
  void NilChecking(bool on) { mContext.mOptions.mNilObjectChecking = on ? 1 : 0; }
  void BoundsChecking(bool on) { mContext.mOptions.mBoundsChecking = on ? 1 : 0; }

  StructureDeclaration* mPoint = new StructureDeclaration;
};
