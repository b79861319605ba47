// Properties: accessor locking, cloning without accessors, printed forms.
#include "declarations/PropertyDeclaration.h"

#include "engine/EngineAssert.h"

// Keeps the data of a variable or computed property, holds its accessor methods by lock count, and
// prints it as source text. The setters and the destructor all go through Replace, which keeps
// locks and unlocks paired. CopyInto leaves the target's accessors alone, so they have to be set
// on a clone separately.
PropertyDeclaration::PropertyDeclaration()
    : mCustomAccessors(false), mFieldOffset(0), mPropertyIndex(-1), mShared(false),
      mScope(kPublic), mGetter(nullptr), mSetter(nullptr) {}

PropertyDeclaration::~PropertyDeclaration() {
    Replace(&mSetter, nullptr);
    Replace(&mGetter, nullptr);
}

// The new method is locked before the old one goes, so setting the held
// method again keeps it alive.
void PropertyDeclaration::Replace(MethodDeclaration** held, MethodDeclaration* method) {
    if (method) method->Lock();
    // This unlock may drop the last lock on the old method, so it must not be used afterwards.
    if (*held) (*held)->Unlock();
    *held = method;
}

void PropertyDeclaration::SetGetter(MethodDeclaration* method) { Replace(&mGetter, method); }
void PropertyDeclaration::SetSetter(MethodDeclaration* method) { Replace(&mSetter, method); }

PropertyDeclaration* PropertyDeclaration::Clone() const { return CloneOf(*this); }

void PropertyDeclaration::CopyInto(Declaration* target) const {
    Declaration::CopyInto(target);
    // The target must be a PropertyDeclaration, as the cast is unchecked.
    PropertyDeclaration* out = static_cast<PropertyDeclaration*>(target);
    out->mType = mType;
    out->mCustomAccessors = mCustomAccessors;
    out->mScope = mScope;
    out->mFieldOffset = mFieldOffset;
    out->mPropertyIndex = mPropertyIndex;
    out->mLinkName = mLinkName;
    out->mShared = mShared;
    ENGINE_ASSERT(not mType.Declaration());
}

QUORstring PropertyDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(container)) return QUORstring();
    QUORstring text = ScopeName(mScope);
    if (mShared) text += "Shared ";
    // The flag chooses the form, not the accessor pointers: a computed property with neither
    // accessor still prints as an empty Property block.
    if (mCustomAccessors) {
        // A private computed property prints as nothing at all, whereas a private plain variable
        // still gets its Dim line.
        if (kPrivate == mScope) return QUORstring();
        text += "Property ";
        text += mDeclarationName;
        text += " As ";
        text += TypeToName(mType);
        text += "\n";
        if (mGetter) text += "Get\nEnd Get\n";
        if (mSetter) text += "Set\nEnd Set\n";
        text += "End Property\n";
        return text;
    }
    text += "Dim ";
    text += NameAsType(mDeclarationName, mType);
    text += "\n";
    return text;
}
