// Copying the members every type declaration shares.
#include "declarations/TypeDeclaration.h"

void TypeDeclaration::CopyInto(Declaration* target) const {
    Declaration::CopyInto(target);
    TypeDeclaration* out = static_cast<TypeDeclaration*>(target);
    out->mQualifiedName = mQualifiedName;
    out->mScope = mScope;
}
