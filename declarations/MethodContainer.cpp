// Overload groups of a method list and the searches over them.
#include "declarations/MethodContainer.h"

#include "engine/EngineAssert.h"

// Stores methods in one list in the order added and threads the overloads of each name through it
// as a linked chain of indices. A name lookup finds the group, walks its chain and filters by call
// kind; a link ID lookup uses a second index, built on demand and rebuilt when stale.
MethodContainer::MethodContainer() {}

MethodContainer::~MethodContainer() { mMethods.ReleaseAll(); }

void MethodContainer::AddMethod(MethodDeclaration* it) {
    if (!ENGINE_ASSERT(it)) return;
    uint32_t index = mMethods.Add(it);
    // This list must stay parallel to mMethods. Adding Foo, Bar, Foo gives indices 0, 1, 2: the
    // second Foo sets entry 0 to 2 and its group becomes first 0, last 2, while entries 1 and 2
    // end their chains.
    mNextInGroup.Append(kEndOfGroup);
    if (!mNameMap) mNameMap.reset(new stringmap<uint32_t>(256));
    uint32_t group = 0;
    if (mNameMap->GetEntry(it->GetName(), &group)) {
        mNextInGroup[mGroups[group].last] = index;
        mGroups[group].last = index;
    } else {
        mNameMap->SetEntry(it->GetName(), mGroups.Append(OverloadGroup{index, index}));
    }
    OnMethodAdded();
}

MethodListRef MethodContainer::FindMethods(const QUORstring& name, uint8_t callKind) const {
    return FindOwnMethods(name, CaseBlindHash(name), callKind);
}

MethodListRef MethodContainer::FindOwnMethods(const QUORstring& name, uint32_t hash, uint8_t callKind) const {
    uint32_t group = 0;
    // Null means the name is unknown here; a known name with no method of the call kind gives an
    // empty list instead.
    if (!mNameMap || !mNameMap->GetEntry(name, hash, &group)) return MethodListRef();
    MethodListRef found(new MethodList);
    for (uint32_t i = mGroups[group].first; i != kEndOfGroup; i = mNextInGroup[i]) {
        MethodDeclaration* method = mMethods[i];
        if (method->MatchesCallKind(callKind)) found->Append(method);
    }
    return found;
}

void MethodContainer::IndexLinkIDs() const {
    // The bins double until they cover the methods: 300 methods get 512.
    uint32_t bins = 256;
    while (bins < mMethods.size()) bins *= 2;
    mLinkIDIndex.reset(new stringmap<uint32_t>(bins));
    // Last to first: the first method of an ID sets it last.
    for (uint32_t i = mMethods.size(); i-- > 0;) mLinkIDIndex->SetEntry(mMethods[i]->GetLinkID(), i);
    mIndexedMethods = mMethods.size();
    mIndexedChanges = MethodDeclaration::LinkIDChanges();
}

MethodDeclaration* MethodContainer::FindMethodByLinkID(const QUORstring& linkID) const {
    // A changed method count or a moved link ID change count makes the index stale, since its
    // entries are positions stored under the old IDs.
    if (!mLinkIDIndex || mIndexedMethods != mMethods.size() ||
        mIndexedChanges != MethodDeclaration::LinkIDChanges()) {
        IndexLinkIDs();
    }
    uint32_t index = 0;
    return mLinkIDIndex->GetEntry(linkID, &index) ? mMethods[index] : nullptr;
}

namespace {
MethodDeclaration* SoleMethodNamed(const MethodContainer& methods, const QUORstring& name) {
    MethodListRef accessors = methods.FindMethods(name, 1);
    if (!ENGINE_ASSERT(accessors)) return nullptr;
    // Accessors are matched by name alone, so an overloaded name would be ambiguous and gives
    // null.
    if (!ENGINE_ASSERT(accessors->size() == 1)) return nullptr;
    return (*accessors)[0];
}
}  // namespace

void RebindAccessors(const PropertyDeclaration& source, PropertyDeclaration* copy,
                     const MethodContainer& methods) {
    // The source's accessors belong to the source's container, so the copy looks up its own by
    // name; its methods must be added first.
    if (source.Getter()) copy->SetGetter(SoleMethodNamed(methods, source.Getter()->GetName()));
    if (source.Setter()) copy->SetSetter(SoleMethodNamed(methods, source.Setter()->GetName()));
}
