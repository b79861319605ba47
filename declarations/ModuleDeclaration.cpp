// Module members, scoped lookups, printing, deep copy and merging.
#include "declarations/ModuleDeclaration.h"

#include "declarations/ClassDeclaration.h"
#include "engine/EngineAssert.h"

// Resolves names for a module in widening steps: its own members, then each enclosing module, and
// at the outermost one the Public members of the modules directly inside it. That last step uses
// an index of inner names, built on demand and stamped with a counter that every module raises
// when it gains a member. Properties, constants and types stop at the first match, while methods
// are gathered from all steps so that overloads can be compared. Copying works only before parents
// are set, and superclasses are linked again inside the copy.
uint32_t ModuleDeclaration::sMembersAdded = 0;

// Each name held by the modules inside, with the places of the modules that
// hold it; and each module's name, with the first module of that name.
struct ModuleDeclaration::InnerNames {
    // The shared counter's value when this index was built; any difference from it means the index
    // is out of date.
    uint32_t membersAdded = 0;
    stringmap<uint32_t> holderLists;  // name to its list in holders
    OwningVector<SimpleVector<uint32_t>> holders;
    stringmap<uint32_t> modules;

    void Note(const QUORstring& name, uint32_t module) {
        uint32_t at = 0;
        if (!holderLists.GetEntry(name, &at)) {
            at = holders.Append(new SimpleVector<uint32_t>);
            holderLists.SetEntry(name, at);
        }
        SimpleVector<uint32_t>& list = *holders[at];
        // Inner visits modules in rising order, so comparing with the last entry is enough to
        // avoid repeats: three overloads in module 2 leave a single 2 in the list.
        if (list.size() == 0 || list[list.size() - 1] != module) list.Append(module);
    }
    template <class T>
    void NoteAll(const LockedList<T>& members, uint32_t module) {
        for (uint32_t i = 0; i < members.size(); ++i) Note(members[i]->GetName(), module);
    }
};

ModuleDeclaration::ModuleDeclaration()
    : mProperties(16), mConstants(16), mTypes(256), mParent(nullptr) {}

// The methods sit in the base class, so they outlast the members released here.
ModuleDeclaration::~ModuleDeclaration() {
    mProperties.ReleaseAll();
    mConstants.ReleaseAll();
    mTypes.ReleaseAll();
    mModules.ReleaseAll();
}

void ModuleDeclaration::SetParent(ModuleDeclaration* it) {
    // A parent can't be swapped directly for another: clear it with null first, then set the new
    // one.
    if (!ENGINE_ASSERT(not mParent or not it)) return;
    mParent = it;
}

// The member pointer picks the list to search, so one body serves properties, constants and types.
// Own and enclosing matches count whatever their scope. Only a module without a parent goes on to
// its inner modules, and there a match that isn't Public is passed over and the search continues.
template <class T>
T* ModuleDeclaration::ScopedFind(IndexedList<T> ModuleDeclaration::*list, const QUORstring& name,
                                  uint32_t hash) const {
    if (T* own = (this->*list).Find(name, hash)) return own;
    if (mParent) return mParent->ScopedFind(list, name, hash);
    const SimpleVector<uint32_t>* holders = InnerHolders(name, hash);
    for (uint32_t i = 0; holders != nullptr && i < holders->size(); ++i) {
        // The index mixes all kinds of member, so a holder may have only a method of this name;
        // Find then gives null and the next holder is tried.
        T* found = (mModules[(*holders)[i]]->*list).Find(name, hash);
        if (found && kPublic == found->GetScope()) return found;
    }
    return nullptr;
}

const ModuleDeclaration::InnerNames& ModuleDeclaration::Inner() const {
    // The counter is shared, so a member added to an unrelated module also forces a rebuild.
    // Rebuilding frees the old index: a reference from here, or a list from InnerHolders, must not
    // be kept across an addition.
    if (mInner && mInner->membersAdded == sMembersAdded) return *mInner;
    mInner.reset(new InnerNames);
    mInner->membersAdded = sMembersAdded;
    // Goes one level deep: members of modules nested further down are not noted.
    for (uint32_t i = 0; i < mModules.size(); ++i) {
        const ModuleDeclaration& inner = *mModules[i];
        mInner->NoteAll(inner.Properties(), i);
        mInner->NoteAll(inner.Constants(), i);
        mInner->NoteAll(inner.Types(), i);
        mInner->NoteAll(inner.Methods(), i);
        if (!mInner->modules.Contains(inner.GetName())) mInner->modules.SetEntry(inner.GetName(), i);
    }
    return *mInner;
}

const SimpleVector<uint32_t>* ModuleDeclaration::InnerHolders(const QUORstring& name, uint32_t hash) const {
    // A module with nothing inside returns before an index is built for it.
    if (mModules.size() == 0) return nullptr;
    const InnerNames& inner = Inner();
    uint32_t at = 0;
    return inner.holderLists.GetEntry(name, hash, &at) ? inner.holders[at] : nullptr;
}

PropertyDeclaration* ModuleDeclaration::FindProperty(const QUORstring& name) const {
    return ScopedFind(&ModuleDeclaration::mProperties, name, CaseBlindHash(name));
}

PropertyDeclaration* ModuleDeclaration::FindProperty(const QUORstring& name, uint32_t hash) const {
    return ScopedFind(&ModuleDeclaration::mProperties, name, hash);
}

ConstantDeclaration* ModuleDeclaration::FindConstant(const QUORstring& name) const {
    return FindConstant(name, CaseBlindHash(name));
}

TypeDeclaration* ModuleDeclaration::FindType(const QUORstring& name) const {
    return FindType(name, CaseBlindHash(name));
}

ConstantDeclaration* ModuleDeclaration::FindConstant(const QUORstring& name, uint32_t hash) const {
    return ScopedFind(&ModuleDeclaration::mConstants, name, hash);
}

TypeDeclaration* ModuleDeclaration::FindType(const QUORstring& name, uint32_t hash) const {
    return ScopedFind(&ModuleDeclaration::mTypes, name, hash);
}

// Unlike ScopedFind, this looks at the modules directly inside each enclosing level on the way
// out, not just at the outermost one. It doesn't compare the name with the starting module itself,
// and it ignores scope.
ModuleDeclaration* ModuleDeclaration::FindModule(const QUORstring& name) const {
    uint32_t at = 0;
    if (mModules.size() != 0 && Inner().modules.GetEntry(name, &at)) return mModules[at];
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
    return FindMethodsInScope(name, CaseBlindHash(name), callKind);
}

// An inner method doesn't hide outer ones of the same name: nearer methods merely come earlier in
// the list. The call-kind filter is applied at each level, the Public test only to modules inside
// the outermost one.
MethodListRef ModuleDeclaration::FindMethodsInScope(const QUORstring& name, uint32_t hash, uint8_t callKind) const {
    MethodListRef found = FindOwnMethods(name, hash, callKind);
    if (mParent) {
        MethodListRef outer = mParent->FindMethodsInScope(name, hash, callKind);
        for (uint32_t i = 0; outer && i < outer->size(); ++i) AppendFound(found, (*outer)[i]);
    } else {
        const SimpleVector<uint32_t>* holders = InnerHolders(name, hash);
        for (uint32_t m = 0; holders != nullptr && m < holders->size(); ++m) {
            MethodListRef inner = mModules[(*holders)[m]]->FindOwnMethods(name, hash, callKind);
            for (uint32_t i = 0; inner && i < inner->size(); ++i)
                if (kPublic == (*inner)[i]->GetScope()) AppendFound(found, (*inner)[i]);
        }
    }
    // An empty list is turned into a null handle, so callers need a single test for nothing found.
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
    // The unnamed top-level module is refused here; its text comes from PrintMembers.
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
    // A module whose parent is set isn't copied further than its Declaration part. The nested
    // modules are cloned through this same check.
    if (!ENGINE_ASSERT(not mParent)) return;
    ModuleDeclaration* out = static_cast<ModuleDeclaration*>(target);
    CopyMethodsAndProperties(*this, out);
    for (uint32_t i = 0; i < Types().size(); ++i) out->AddType(Types()[i]->Clone());
    // Must follow the types and precede the modules: FindType then sees the copied types but no
    // inner modules, so a superclass can't be taken from one of those.
    RelinkSuperclasses(out);
    for (uint32_t i = 0; i < mModules.size(); ++i) out->AddModule(mModules[i]->Clone());
    for (uint32_t i = 0; i < Constants().size(); ++i) out->AddConstant(Constants()[i]->Clone());
}

// A copied class finds its superclass by name among the copy's own types.
void ModuleDeclaration::RelinkSuperclasses(ModuleDeclaration* out) const {
    // One index serves both lists because the types were copied in order into a module that had
    // none.
    for (uint32_t i = 0; i < Types().size(); ++i) {
        if (!Types()[i]->IsA(kClass)) continue;
        if (!static_cast<ClassDeclaration*>(Types()[i])->GetSuperclass()) continue;
        if (!ENGINE_ASSERT(out->mTypes.Items()[i]->IsA( Declaration::kClass ))) continue;
        ClassDeclaration* copy = static_cast<ClassDeclaration*>(out->mTypes.Items()[i]);
        TypeDeclaration* parent = out->FindType(copy->GetSuperclassName());
        // When the name finds no class, the copy is left as its Clone made it.
        if (parent && parent->IsA(kClass)) copy->SetSuperclass(static_cast<ClassDeclaration*>(parent));
    }
}

// The members are shared, not cloned, and the parents of shared modules stay unchanged. The other
// module must not be this one: the loops read its sizes afresh while adding.
void ModuleDeclaration::AddMembersFrom(const ModuleDeclaration& other) {
    for (uint32_t i = 0; i < other.Properties().size(); ++i) AddProperty(other.Properties()[i]);
    for (uint32_t i = 0; i < other.Constants().size(); ++i) AddConstant(other.Constants()[i]);
    for (uint32_t i = 0; i < other.Methods().size(); ++i) AddMethod(other.Methods()[i]);
    for (uint32_t i = 0; i < other.Types().size(); ++i) AddType(other.Types()[i]);
    for (uint32_t i = 0; i < other.Modules().size(); ++i) AddModule(other.Modules()[i]);
}
