// A structure of fixed layout and its fields, packed without padding; the
// resolution step computes the offsets and the size.
#pragma once

#include "declarations/Declaration.h"
#include "declarations/TypeDeclaration.h"
#include "declarations/datatypes.h"

class StructureFieldDeclaration : public Declaration {
public:
    StructureFieldDeclaration() : mOffset(0), mUpperBound(-1), mStringSize(0) {}

    bool IsA(uint32_t kind) const override { return kStructureField == kind; }
    StructureFieldDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;

    int32_t mOffset;
    // An array field holds mUpperBound + 1 elements; -1 for no array.
    int32_t mUpperBound;
    // Bytes of a fixed-size string field; 0 when none was written.
    int32_t mStringSize;
    DataType mType;
    // Set by the resolution step: the structure's qualified name and the
    // field's.
    QUORstring mQualifiedName;
};

class StructureDeclaration : public TypeDeclaration {
public:
    StructureDeclaration() : mSize(0), mFields(16) {}

    bool IsA(uint32_t kind) const override { return kStructure == kind || kType == kind; }
    StructureDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;
    DataType GetDataType() const override;

    void AddField(StructureFieldDeclaration* field);
    StructureFieldDeclaration* FindField(const QUORstring& name) const;
    const LockedList<StructureFieldDeclaration>& Fields() const { return mFields.Items(); }
    uint32_t GetSize() const { return mSize; }

    // 0 until the layout; the layout runs only while it is 0.
    uint32_t mSize;

private:
    IndexedList<StructureFieldDeclaration> mFields;
};
