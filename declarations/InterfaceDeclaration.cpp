// Interfaces: copying their methods and printing the Interface block.
#include "declarations/InterfaceDeclaration.h"

#include "engine/EngineAssert.h"

// Gives an interface the object main type with its own declaration attached, which is what tells
// interface types apart, and copies and prints it through its method list.
DataType InterfaceDeclaration::GetDataType() const {
    return DataType(kObjectType, const_cast<InterfaceDeclaration*>(this));
}

InterfaceDeclaration* InterfaceDeclaration::Clone() const { return CloneOf(*this); }

void InterfaceDeclaration::CopyInto(Declaration* target) const {
    TypeDeclaration::CopyInto(target);
    InterfaceDeclaration* out = static_cast<InterfaceDeclaration*>(target);
    // Each clone starts with no locks and AddMethod takes the first, so the copy owns its methods
    // apart from the original's.
    for (uint32_t i = 0; i < Methods().size(); ++i) out->AddMethod(Methods()[i]->Clone());
}

QUORstring InterfaceDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(container)) return QUORstring();
    QUORstring text("Interface ");
    text += mDeclarationName;
    text += "\n";
    text += PrintAll(Methods(), this);
    text += "End Interface\n";
    return text;
}
