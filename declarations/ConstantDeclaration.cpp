// Constants print as Const lines, or as "name = value" inside an enum.
#include "declarations/ConstantDeclaration.h"

#include <cstring>

#include "engine/EngineAssert.h"

namespace {
// The class layout's reserved-bytes constant prints although it is private.
bool IsExtraBytesConstant(const QUORstring& name) {
    // The length is compared first, so memcmp reads no more than the name holds: the array has 21
    // bytes with its terminator and 20 characters are compared. The match is exact, including
    // case.
    static const char kExtraBytes[] = "_compiler_extrabytes";
    return name.Length() == sizeof(kExtraBytes) - 1 &&
           0 == std::memcmp(name.CString(), kExtraBytes, sizeof(kExtraBytes) - 1);
}
}  // namespace

ConstantDeclaration::ConstantDeclaration() : mValue(), mScope(kPublic) {}

ConstantDeclaration* ConstantDeclaration::Clone() const { return CloneOf(*this); }

void ConstantDeclaration::CopyInto(Declaration* target) const {
    Declaration::CopyInto(target);
    ConstantDeclaration* out = static_cast<ConstantDeclaration*>(target);
    out->mValue = mValue;
    out->mScope = mScope;
    out->mType = mType;
    // A type that refers to a declaration is reported, but only after the fields are set, so the
    // copy is complete. It shares that declaration with the original instead of cloning it.
    if (mType.Declaration()) {
        QUORstring message("failed assertion: \rcloning constant declaration with type = ");
        message += TypeToName(mType);
        ReportAssertion(message.CString(), "DeclarationTable", __LINE__);
    }
}

QUORstring ConstantDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(container)) return QUORstring();
    QUORstring value = mValue.FormatConstant(mType);
    // Enum members leave before the scope test, so they print whatever their scope is and without
    // a scope word.
    if (container->IsA(kEnum)) return mDeclarationName + QUORstring(" = ") + value + QUORstring("\n");
    // The empty text lets PrintAll run over private constants without leaving a blank line.
    if (kPrivate == mScope && !IsExtraBytesConstant(mDeclarationName)) return QUORstring();
    QUORstring text = ScopeName(mScope);
    text += "Const ";
    text += mDeclarationName;
    text += " = ";
    text += value;
    text += "\n";
    return text;
}
