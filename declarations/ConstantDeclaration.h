// A named constant: a Const of a module or class, an enum member, a constant
// local to a method, or one the compile driver predeclares.
#pragma once

#include "codegen/InterRep.h"
#include "declarations/Declaration.h"
#include "declarations/datatypes.h"

class ConstantDeclaration : public Declaration {
public:
    ConstantDeclaration();

    bool IsA(uint32_t kind) const override { return kConstant == kind; }
    ConstantDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;

    void SetValue(const ConstantValue& value) { mValue = value; }
    ConstantValue GetValue() const { return mValue; }
    const DataType& GetType() const { return mType; }
    uint8_t GetScope() const { return mScope; }

    DataType mType;
    ConstantValue mValue;
    uint8_t mScope;
};
