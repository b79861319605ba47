// The method list of classes, interfaces and modules: each method locked,
// names indexed case-blind into overload groups.
#pragma once

#include <memory>

#include "declarations/Declaration.h"
#include "declarations/MethodDeclaration.h"
#include "declarations/PropertyDeclaration.h"
#include "engine/SimpleVector.h"
#include "engine/SmartRef.h"
#include "engine/stringmap.h"

// A list of methods that a search hands out; it holds no locks.
typedef SimpleVector<MethodDeclaration*> MethodList;
typedef SmartRef<MethodList> MethodListRef;

class MethodContainer {
public:
    MethodContainer();
    virtual ~MethodContainer();

    // The methods of that name passing the call-kind filter, in group
    // order; a null handle when the name is unknown.
    virtual MethodListRef FindMethods(const QUORstring& name, uint8_t callKind) const;
    // This container's own, for a caller that took the name's CaseBlindHash.
    MethodListRef FindOwnMethods(const QUORstring& name, uint32_t hash, uint8_t callKind) const;

    void AddMethod(MethodDeclaration* it);
    MethodDeclaration* FindMethodByLinkID(const QUORstring& linkID) const;
    const LockedList<MethodDeclaration>& Methods() const { return mMethods; }

protected:
    // Told of each method added, after it is in the list.
    virtual void OnMethodAdded() {}

private:
    // The methods of one name, chained in the order added through
    // mNextInGroup: a group costs no block of its own.
    struct OverloadGroup {
        uint32_t first;
        uint32_t last;
    };
    static constexpr uint32_t kEndOfGroup = 0xFFFFFFFFu;

    // Remade when a method was added or any link ID set since it was made.
    void IndexLinkIDs() const;

    LockedList<MethodDeclaration> mMethods;
    std::unique_ptr<stringmap<uint32_t>> mNameMap;  // name to group; made with the first method
    SimpleVector<OverloadGroup> mGroups;
    SimpleVector<uint32_t> mNextInGroup;  // per method: the next of its group, or kEndOfGroup
    // Link ID to the first method of that ID; a header lookup per method
    // must not walk the whole list.
    mutable std::unique_ptr<stringmap<uint32_t>> mLinkIDIndex;
    mutable uint32_t mIndexedMethods = 0;
    mutable uint32_t mIndexedChanges = 0;
};

// A copied property gets the copied container's own accessor methods: the
// one method of each accessor's name among methods.
void RebindAccessors(const PropertyDeclaration& source, PropertyDeclaration* copy,
                     const MethodContainer& methods);

// Copies the methods of a class or module, then its properties with their
// accessors rebound to the copied methods.
template <class Container>
void CopyMethodsAndProperties(const Container& source, Container* copy) {
    for (uint32_t i = 0; i < source.Methods().size(); ++i) copy->AddMethod(source.Methods()[i]->Clone());
    for (uint32_t i = 0; i < source.Properties().size(); ++i) {
        PropertyDeclaration* property = source.Properties()[i]->Clone();
        copy->AddProperty(property);
        RebindAccessors(*source.Properties()[i], property, *copy);
    }
}
