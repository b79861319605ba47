// An enum: a named integer type whose members are named constants.
#pragma once

#include "declarations/ConstantDeclaration.h"
#include "declarations/TypeDeclaration.h"

// Owns its members through locks and keeps only the main type of its integer type, from which
// GetDataType builds the enum's type.
class EnumDeclaration : public TypeDeclaration {
public:
    // The type is kNoType until SetIntegerType runs, so GetDataType is meaningful only after that.
    EnumDeclaration() : mMembers(16), mIntegerType(kNoType) {}

    bool IsA(uint32_t kind) const override { return kEnum == kind || kType == kind; }
    EnumDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;
    DataType GetDataType() const override;

    // Any declaration carried by the given type is dropped here.
    void SetIntegerType(const DataType& type) { mIntegerType = type.GetMainType(); }
    MainType GetIntegerType() const { return mIntegerType; }
    void AddMember(ConstantDeclaration* member);
    ConstantDeclaration* FindMember(const QUORstring& name) const;
    const LockedList<ConstantDeclaration>& Members() const { return mMembers.Items(); }

private:
    IndexedList<ConstantDeclaration> mMembers;
    MainType mIntegerType;
};
