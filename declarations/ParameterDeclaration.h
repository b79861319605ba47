// One parameter of a method, event, Declare routine or accessor: name, type
// (a ByRef parameter has a reference type), role and default value.
#pragma once

#include "codegen/InterRep.h"
#include "declarations/Declaration.h"
#include "declarations/datatypes.h"

// A constant value together with the type it has.
struct TypedConstant {
    ConstantValue value;
    DataType type;
};

class ParameterDeclaration : public Declaration {
public:
    enum Role : uint8_t {
        kNormal = 0,
        kImplicitSelf = 1,
        kAssigns = 2,
        kExtends = 3,
        kParamArray = 4
    };
    // mDefaultState: no default, a default value, or a hidden argument that
    // every call passes with its stored default.
    enum DefaultState : uint8_t { kNoDefault = 0, kHasDefault = 1, kHiddenArgument = 2 };

    ParameterDeclaration();
    // The hidden self of an instance method; its type is filled in later.
    static ParameterDeclaration* MakeSelf();

    bool IsA(uint32_t kind) const override { return kParameter == kind; }
    ParameterDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;

    void SetDefaultValue(const ConstantValue& value, const DataType& type);
    TypedConstant GetDefaultValue() const;
    const DataType& GetType() const { return mType; }

    uint8_t mRole;
    uint8_t mDefaultState;
    DataType mType;
    TypedConstant mDefaultValue;
};
