// Parameters, their defaults, and their text inside a method's parameter list.
#include "declarations/ParameterDeclaration.h"

#include "engine/EngineAssert.h"

namespace {
// Each word carries its own trailing space, so Print can start its text with the result directly.
// Roles without a word, kNormal among them, give an empty string.
const char* RoleWord(uint8_t role) {
    switch (role) {
    case ParameterDeclaration::kAssigns: return "Assigns ";
    case ParameterDeclaration::kExtends: return "Extends ";
    case ParameterDeclaration::kParamArray: return "ParamArray ";
    }
    return "";
}
}  // namespace

ParameterDeclaration::ParameterDeclaration() : mRole(kNormal), mDefaultState(kNoDefault) {}

ParameterDeclaration* ParameterDeclaration::MakeSelf() {
    ParameterDeclaration* self = new ParameterDeclaration;
    self->SetName(QUORstring("self"));
    // This role is what makes Print refuse the parameter: self is never written in a parameter
    // list.
    self->mRole = kImplicitSelf;
    self->mType = DataType(QUORstring());
    return self;
}

ParameterDeclaration* ParameterDeclaration::Clone() const { return CloneOf(*this); }

void ParameterDeclaration::CopyInto(Declaration* target) const {
    Declaration::CopyInto(target);
    // The cast is unchecked, so the target must already be a ParameterDeclaration.
    ParameterDeclaration* out = static_cast<ParameterDeclaration*>(target);
    out->mType = mType;
    out->mDefaultState = mDefaultState;
    out->mRole = mRole;
    out->mDefaultValue = mDefaultValue;
    // Copying is meant for types that are not yet tied to a declaration. The fields have been
    // copied by the time these two checks run.
    ENGINE_ASSERT(not mType.Declaration());
    ENGINE_ASSERT(not mDefaultValue.type.Declaration());
}

void ParameterDeclaration::SetDefaultValue(const ConstantValue& value, const DataType& type) {
    // Only the state without a default is raised, so a kHiddenArgument parameter stays hidden when
    // its value is stored.
    if (kNoDefault == mDefaultState) mDefaultState = kHasDefault;
    mDefaultValue.value = value;
    mDefaultValue.type = type;
}

TypedConstant ParameterDeclaration::GetDefaultValue() const {
    if (kNoDefault != mDefaultState) return mDefaultValue;
    TypedConstant none;
    // Without a default the constant still carries the parameter's own type, so callers must look
    // at mDefaultState to tell the two cases apart.
    none.type = mType;
    return none;
}

QUORstring ParameterDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(container)) return QUORstring();
    if (!ENGINE_ASSERT(container->IsA( Declaration::kMethod ))) return QUORstring();
    if (kImplicitSelf == mRole) {
        ENGINE_ASSERT(0);
        return QUORstring();
    }
    DataType type = mType;
    QUORstring text(RoleWord(mRole));
    if (kReferenceType == type.GetMainType()) {
        text += QUORstring("ByRef ");
        // The reference is unwrapped once ByRef is written, so the type printed after the name is
        // the element type.
        type = type.GetElementDataType();
    }
    text += NameAsType(mDeclarationName, type);
    if (kNoDefault != mDefaultState) {
        QUORstring value = mDefaultValue.value.FormatConstant(mDefaultValue.type);
        // A default whose value formats to nothing is still shown, by putting Optional before
        // everything gathered so far, the role word and ByRef included.
        if (!value.Length()) return QUORstring("Optional ") + text;
        text += " = ";
        text += value;
    }
    return text;
}
