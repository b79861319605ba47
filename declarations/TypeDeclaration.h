// The base of every type declaration (class, interface, structure, enum):
// the qualified name that prefixes its members' link names, and its scope.
#pragma once

#include "declarations/Declaration.h"
#include "declarations/datatypes.h"

class TypeDeclaration : public Declaration {
public:
    TypeDeclaration() : mScope(kPublic) {}

    bool IsA(uint32_t kind) const override { return kType == kind; }
    TypeDeclaration* Clone() const override = 0;
    void CopyInto(Declaration* target) const override;
    // The type that names the declared type.
    virtual DataType GetDataType() const = 0;

    uint8_t GetScope() const { return mScope; }

    QUORstring mQualifiedName;
    uint8_t mScope;
};
