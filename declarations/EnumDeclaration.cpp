// Enum members, the enum's type, copying and the Enum block.
#include "declarations/EnumDeclaration.h"

#include "engine/EngineAssert.h"

// Joins an integer main type to the enum's own declaration, so a value's type tells both how it is
// stored and which enum it belongs to. Members are kept in order for printing and indexed by name
// for lookup, and copies clone them.
DataType EnumDeclaration::GetDataType() const {
    return DataType(mIntegerType, const_cast<EnumDeclaration*>(this));
}

void EnumDeclaration::AddMember(ConstantDeclaration* member) {
    mMembers.Add(member);
}

ConstantDeclaration* EnumDeclaration::FindMember(const QUORstring& name) const {
    return mMembers.Find(name);
}

EnumDeclaration* EnumDeclaration::Clone() const { return CloneOf(*this); }

void EnumDeclaration::CopyInto(Declaration* target) const {
    TypeDeclaration::CopyInto(target);
    EnumDeclaration* out = static_cast<EnumDeclaration*>(target);
    out->mIntegerType = mIntegerType;
    for (uint32_t i = 0; i < Members().size(); ++i) out->AddMember(Members()[i]->Clone());
}

QUORstring EnumDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(container)) return QUORstring();
    QUORstring text("Enum ");
    text += mDeclarationName;
    text += " As ";
    // The bare integer type is named here, without the declaration that GetDataType attaches.
    text += TypeToName(DataType(mIntegerType));
    text += "\n";
    // Passing this as the container makes each constant print in its "name = value" form.
    text += PrintAll(Members(), this);
    text += "End Enum\n";
    return text;
}
