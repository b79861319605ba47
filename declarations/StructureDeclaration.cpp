// Structures and their fields: lookup, copying and the Structure block.
#include "declarations/StructureDeclaration.h"

#include "engine/EngineAssert.h"
#include "engine/utility.h"

// Copies, looks up and prints structures and their fields. A structure keeps its fields in an
// indexed list, which serves both lookup by name and walks in order. Cloning a structure clones
// each field in turn, and printing it wraps the text of its fields in a Structure block.
StructureFieldDeclaration* StructureFieldDeclaration::Clone() const { return CloneOf(*this); }

void StructureFieldDeclaration::CopyInto(Declaration* target) const {
    Declaration::CopyInto(target);
    StructureFieldDeclaration* out = static_cast<StructureFieldDeclaration*>(target);
    out->mOffset = mOffset;
    out->mUpperBound = mUpperBound;
    out->mStringSize = mStringSize;
    out->mType = mType;
    out->mQualifiedName = mQualifiedName;
}

QUORstring StructureFieldDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(container)) return QUORstring();
    if (!ENGINE_ASSERT(container->IsA( Declaration::kStructure ))) return QUORstring();
    QUORstring text = mDeclarationName;
    DataType type = mType;
    if (type.IsArray()) {
        text += "(";
        // The upper bound is printed, not the element count: a field of ten elements holds 9 and
        // prints as (9) after its name.
        text += IntegerToString(mUpperBound);
        text += ")";
        // The array part is already written beside the name, so only the element type follows As.
        type = type.GetElementDataType();
    }
    text += " As ";
    text += TypeToName(type);
    if (mStringSize) {
        text += " * ";
        text += IntegerToString(mStringSize);
    }
    text += "\n";
    return text;
}

DataType StructureDeclaration::GetDataType() const {
    // DataType takes a non-const pointer, so the constness is cast away here; the type refers to
    // this very structure.
    return DataType(kStructureType, const_cast<StructureDeclaration*>(this));
}

void StructureDeclaration::AddField(StructureFieldDeclaration* field) {
    mFields.Add(field);
}

StructureFieldDeclaration* StructureDeclaration::FindField(const QUORstring& name) const {
    return mFields.Find(name);
}

StructureDeclaration* StructureDeclaration::Clone() const { return CloneOf(*this); }

void StructureDeclaration::CopyInto(Declaration* target) const {
    TypeDeclaration::CopyInto(target);
    StructureDeclaration* out = static_cast<StructureDeclaration*>(target);
    // Fields are cloned and appended, so the target should start without any. mSize is not copied:
    // a fresh clone keeps 0 and gets a layout of its own.
    for (uint32_t i = 0; i < Fields().size(); ++i) out->AddField(Fields()[i]->Clone());
}

QUORstring StructureDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(container)) return QUORstring();
    QUORstring text("Structure ");
    text += mDeclarationName;
    text += "\n";
    text += PrintAll(Fields(), this);
    text += "End Structure\n";
    return text;
}
