// A script interface: a named list of method signatures.
#pragma once

#include "declarations/MethodContainer.h"
#include "declarations/TypeDeclaration.h"

class InterfaceDeclaration : public TypeDeclaration, public MethodContainer {
public:
    InterfaceDeclaration() : mVirtualMethodCount(0) {}

    bool IsA(uint32_t kind) const override { return kInterface == kind || kType == kind; }
    InterfaceDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;
    DataType GetDataType() const override;

    // Methods of dispatch Virtual, numbered by the resolution step.
    uint32_t mVirtualMethodCount;
};
