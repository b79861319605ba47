// Module members, scoped lookups, printing, deep copy and merging.
#include "declarations/ModuleDeclaration.h"

#include "declarations/ClassDeclaration.h"
#include "engine/EngineAssert.h"

ModuleDeclaration::ModuleDeclaration()
    : mProperties(16), mConstants(16), mTypes(256), mParent(nullptr) {}

ModuleDeclaration::~ModuleDeclaration() {
    mProperties.ReleaseAll();
    mConstants.ReleaseAll();
    mTypes.ReleaseAll();
    mModules.ReleaseAll();
}

void ModuleDeclaration::SetParent(ModuleDeclaration* it) {
    if (!ENGINE_ASSERT(not mParent or not it)) return;
    mParent = it;
}

template <class T>
T* ModuleDeclaration::ScopedFind(IndexedList<T> ModuleDeclaration::*list, const QUORstring& name,
                                  uint32_t hash) const {
    if (T* own = (this->*list).Find(name, hash)) return own;
    if (mParent) return mParent->ScopedFind(list, name, hash);
    for (uint32_t i = 0; i < mModules.size(); ++i) {
        T* found = (mModules[i]->*list).Find(name, hash);
        if (found && kPublic == found->GetScope()) return found;
    }
    return nullptr;
}

PropertyDeclaration* ModuleDeclaration::FindProperty(const QUORstring& name) const {
    return ScopedFind(&ModuleDeclaration::mProperties, name, CaseBlindHash(name));
}

PropertyDeclaration* ModuleDeclaration::FindProperty(const QUORstring& name, uint32_t hash) const {
    return ScopedFind(&ModuleDeclaration::mProperties, name, hash);
}

ConstantDeclaration* ModuleDeclaration::FindConstant(const QUORstring& name) const {
    return ScopedFind(&ModuleDeclaration::mConstants, name, CaseBlindHash(name));
}

TypeDeclaration* ModuleDeclaration::FindType(const QUORstring& name) const {
    return ScopedFind(&ModuleDeclaration::mTypes, name, CaseBlindHash(name));
}

ModuleDeclaration* ModuleDeclaration::FindModule(const QUORstring& name) const {
    for (uint32_t i = 0; i < mModules.size(); ++i)
        if (0 == mModules[i]->GetName().Compare(name)) return mModules[i];
    return mParent ? mParent->FindModule(name) : nullptr;
}

namespace {

// Most names a scope is asked for are no routine's: the list is made at
// the first one found.
void AppendFound(MethodListRef& found, MethodDeclaration* method) {
    if (!found) found = MethodListRef(new MethodList);
    found->Append(method);
}

}  // namespace

MethodListRef ModuleDeclaration::FindMethodsInScope(const QUORstring& name, uint8_t callKind) const {
    MethodListRef found = MethodContainer::FindMethods(name, callKind);
    if (mParent) {
        MethodListRef outer = mParent->FindMethodsInScope(name, callKind);
        for (uint32_t i = 0; outer && i < outer->size(); ++i) AppendFound(found, (*outer)[i]);
    } else {
        for (uint32_t m = 0; m < mModules.size(); ++m) {
            MethodListRef inner = mModules[m]->MethodContainer::FindMethods(name, callKind);
            for (uint32_t i = 0; inner && i < inner->size(); ++i)
                if (kPublic == (*inner)[i]->GetScope()) AppendFound(found, (*inner)[i]);
        }
    }
    return found && found->size() ? found : MethodListRef();
}

QUORstring ModuleDeclaration::PrintMembers() const {
    QUORstring text = PrintAll(Properties(), this);
    text += PrintAll(Constants(), this);
    text += PrintAll(Methods(), this);
    text += PrintAll(Types(), this);
    text += PrintAll(mModules, this);
    return text;
}

QUORstring ModuleDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(mDeclarationName.Length())) return QUORstring();
    if (!ENGINE_ASSERT(container)) return QUORstring();
    if (!ENGINE_ASSERT(container->IsA( Declaration::kModule ))) return QUORstring();
    QUORstring text("Module ");
    text += mDeclarationName;
    text += "\n";
    text += PrintMembers();
    text += "End Module\n";
    return text;
}

ModuleDeclaration* ModuleDeclaration::Clone() const { return CloneOf(*this); }

void ModuleDeclaration::CopyInto(Declaration* target) const {
    Declaration::CopyInto(target);
    if (!ENGINE_ASSERT(not mParent)) return;
    ModuleDeclaration* out = static_cast<ModuleDeclaration*>(target);
    CopyMethodsAndProperties(*this, out);
    for (uint32_t i = 0; i < Types().size(); ++i) out->AddType(Types()[i]->Clone());
    RelinkSuperclasses(out);
    for (uint32_t i = 0; i < mModules.size(); ++i) out->AddModule(mModules[i]->Clone());
    for (uint32_t i = 0; i < Constants().size(); ++i) out->AddConstant(Constants()[i]->Clone());
}

// A copied class finds its superclass by name among the copy's own types.
void ModuleDeclaration::RelinkSuperclasses(ModuleDeclaration* out) const {
    for (uint32_t i = 0; i < Types().size(); ++i) {
        if (!Types()[i]->IsA(kClass)) continue;
        if (!static_cast<ClassDeclaration*>(Types()[i])->GetSuperclass()) continue;
        if (!ENGINE_ASSERT(out->mTypes.Items()[i]->IsA( Declaration::kClass ))) continue;
        ClassDeclaration* copy = static_cast<ClassDeclaration*>(out->mTypes.Items()[i]);
        TypeDeclaration* parent = out->FindType(copy->GetSuperclassName());
        if (parent && parent->IsA(kClass)) copy->SetSuperclass(static_cast<ClassDeclaration*>(parent));
    }
}

void ModuleDeclaration::AddMembersFrom(const ModuleDeclaration& other) {
    for (uint32_t i = 0; i < other.Properties().size(); ++i) AddProperty(other.Properties()[i]);
    for (uint32_t i = 0; i < other.Constants().size(); ++i) AddConstant(other.Constants()[i]);
    for (uint32_t i = 0; i < other.Methods().size(); ++i) AddMethod(other.Methods()[i]);
    for (uint32_t i = 0; i < other.Types().size(); ++i) AddType(other.Types()[i]);
    for (uint32_t i = 0; i < other.Modules().size(); ++i) AddModule(other.Modules()[i]);
}
