// Method shapes, call-kind filtering, cloning and the printed method forms.
#include "declarations/MethodDeclaration.h"

#include "engine/EngineAssert.h"

// Keeps the signature of a callable and answers questions about it from the roles of its
// parameters: the first tells an implicit self or an extension, the last a setter, the last two a
// parameter array. MatchesCallKind combines these answers, so the order of the parameter list
// decides what a method search finds. SetID also raises a counter shared by all methods, by which
// link ID indexes notice a change. CopyInto fills another method with copies of the parameters,
// and Print turns the declaration back into source text.
MethodDeclaration::MethodDeclaration()
    : mDispatch(Normal), mSlot(0), mScope(kPublic), mExternal(false) {}

void MethodDeclaration::AddParameter(ParameterDeclaration* parameter) {
    if (!ENGINE_ASSERT(parameter)) return;
    mParameters.Add(parameter);
}

void MethodDeclaration::InsertParameter(uint32_t index, ParameterDeclaration* parameter) {
    if (!ENGINE_ASSERT(parameter)) return;
    if (!ENGINE_ASSERT(index <= ParameterCount())) return;
    mParameters.Insert(index, parameter);
}

void MethodDeclaration::AddSelectorParameter(const QUORstring& selector) {
    ParameterDeclaration* parameter = new ParameterDeclaration;
    parameter->SetName(QUORstring("_sel"));
    parameter->mType = DataType(kPtrType);
    parameter->mDefaultState = ParameterDeclaration::kHasDefault;
    // With a receiver alone and a plain selector, index and count are both 1, so the parameter is
    // inserted right behind the receiver. With a "#" selector the index is 2, the count falls
    // short and it is appended instead.
    uint32_t index = selector.Length() != 0 && selector.CString()[0] == '#' ? 2 : 1;
    if (ParameterCount() >= index) {
        InsertParameter(index, parameter);
    } else {
        AddParameter(parameter);
    }
}

// An index past the end answers false, so callers may ask about place 0 of an empty list.
bool MethodDeclaration::RoleAt(uint32_t index, uint8_t role) const {
    return index < ParameterCount() && role == GetParameter(index)->mRole;
}

bool MethodDeclaration::HasImplicitSelf() const {
    return RoleAt(0, ParameterDeclaration::kImplicitSelf);
}

bool MethodDeclaration::IsExtension() const {
    return RoleAt(0, ParameterDeclaration::kExtends);
}

bool MethodDeclaration::IsSetter() const {
    uint32_t count = ParameterCount();
    return count && RoleAt(count - 1, ParameterDeclaration::kAssigns);
}

bool MethodDeclaration::HasParamArray() const {
    uint32_t count = ParameterCount();
    if (!count) return false;
    // In a setter the assigned value holds the last place and pushes the array one place forward,
    // so both places are tested.
    return RoleAt(count - 1, ParameterDeclaration::kParamArray) ||
           (count >= 2 && RoleAt(count - 2, ParameterDeclaration::kParamArray));
}

bool MethodDeclaration::MatchesCallKind(uint8_t callKind) const {
    bool setter = IsSetter();
    bool extension = IsExtension();
    // Kinds 1 to 4 exclude one another: an extension in setter form matches 4 but neither 2 nor 3.
    // An unknown kind matches nothing.
    switch (callKind) {
    case 0: return true;
    case 1: return !setter && !extension;
    case 2: return extension && !setter;
    case 3: return setter && !extension;
    case 4: return setter && extension;
    }
    return false;
}

bool MethodDeclaration::External() const {
    return mExternal || mLibrary.Length();
}

void MethodDeclaration::SetExternal(bool state) {
    mExternal = state;
    // A library name alone makes a method external, so passing false while one is set leaves
    // External() true and is reported here.
    ENGINE_ASSERT(state == External());
}

namespace {
uint32_t sLinkIDChanges = 0;
}  // namespace

void MethodDeclaration::SetID(const QUORstring& itsID) {
    ENGINE_ASSERT(itsID.Length());
    mLinkID = itsID;
    ++sLinkIDChanges;
}

uint32_t MethodDeclaration::LinkIDChanges() { return sLinkIDChanges; }

MethodDeclaration* MethodDeclaration::Clone() const { return CloneOf(*this); }

void MethodDeclaration::CopyInto(Declaration* target) const {
    Declaration::CopyInto(target);
    MethodDeclaration* out = static_cast<MethodDeclaration*>(target);
    out->mReturnType = mReturnType;
    // Written without SetID, so the change counter stays as it is; adding the copy to a container
    // outdates that container's link ID index anyway.
    out->mLinkID = mLinkID;
    out->mOwnLinkText = mOwnLinkText;
    out->mSlot = mSlot;
    out->mLibrary = mLibrary;
    out->mExternal = mExternal;
    out->mDispatch = mDispatch;
    out->mScope = mScope;
    // These go behind any parameters the target already has, so the target must start with none.
    for (uint32_t i = 0; i < ParameterCount(); ++i) out->AddParameter(GetParameter(i)->Clone());
    ENGINE_ASSERT(not mReturnType.Declaration());
}

QUORstring MethodDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(container)) return QUORstring();
    bool isEvent = Event == mDispatch;
    QUORstring text;
    if (isEvent) {
        ENGINE_ASSERT(container->IsA( Declaration::kClass ));
        ENGINE_ASSERT(not External());
        text = QUORstring("Event ");
    } else {
        // A private method prints as empty text; events took the branch above and print whatever
        // their scope.
        if (kPrivate == mScope) return QUORstring();
        if (!container->IsA(kInterface)) text = ScopeName(mScope);
        if (container->IsA(kClass) && !HasImplicitSelf()) text += QUORstring("Shared ");
        if (External()) text += QUORstring("Declare ");
        text += QUORstring(kNoType == mReturnType.GetMainType() ? "Sub " : "Function ");
    }

    // A leading "#" is dropped from the printed name and becomes the closing words instead:
    // "#Open" prints as Open, its parameters, then Handles Event.
    bool handlesEvent = mDeclarationName.Length() && '#' == mDeclarationName.CString()[0];
    text += handlesEvent ? StringTail(mDeclarationName, 1) : mDeclarationName;

    if (External()) {
        text += " Lib \"";
        text += mLibrary;
        text += "\" ";
        if (0 != mLinkID.Compare(mDeclarationName)) {
            text += "Alias \"";
            text += mLinkID;
            text += "\" ";
        }
    }

    text += "(";
    // The implicit self is not part of the source form, so printing starts at the parameter behind
    // it.
    uint32_t first = HasImplicitSelf() ? 1 : 0;
    for (uint32_t i = first; i < ParameterCount(); ++i) {
        if (i != first) text += ", ";
        text += GetParameter(i)->Print(this);
    }
    text += ")";

    if (kNoType != mReturnType.GetMainType()) {
        text += " As ";
        text += TypeToName(mReturnType);
    }
    if (handlesEvent) text += " Handles Event";
    text += "\n";

    // Declare routines, interface methods and events consist of their heading alone and get no End
    // line.
    if (!External() && !container->IsA(kInterface) && !isEvent)
        text += kNoType == mReturnType.GetMainType() ? "End Sub\n" : "End Function\n";
    return text;
}
