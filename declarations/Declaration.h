// The root of the declaration table: lock counting, the declared name and
// source line, the kinds and scopes every declaration shares, and the list
// that holds one lock on each declaration it keeps.
#pragma once

#include <cstdint>

#include "declarations/datatypes.h"
#include "engine/BlockRecycler.h"
#include "engine/QUORstring.h"
#include "engine/SimpleVector.h"
#include "engine/stringmap.h"

// Lives as long as some holder keeps a lock on it.
class LockCounted {
public:
    // The miner makes several for every routine it reads.
    RECYCLED_BLOCKS

    virtual ~LockCounted() {}

    void Lock() { ++mLockCount; }
    // Deletes the object when the last lock goes.
    void Unlock();
    uint32_t GetLockCount() const { return mLockCount; }

protected:
    LockCounted() : mLockCount(0) {}

    uint32_t mLockCount;
};

class Declaration : public LockCounted {
public:
    enum Kind : uint32_t {
        kConstant = 0,
        kMethod = 1,
        kParameter = 2,
        kProperty = 3,
        kType = 4,
        kClass = 5,
        kInterface = 6,
        kStructure = 7,
        kEnum = 8,
        kStructureField = 10,
        kModule = 11
    };
    enum Scope : uint8_t { kPublic = 0, kProtected = 1, kPrivate = 2 };

    Declaration();

    QUORstring GetName() const { return mDeclarationName; }
    void SetName(const QUORstring& name) { mDeclarationName = name; }
    int32_t GetSourceLine() const { return mSourceLine; }

    virtual bool IsA(uint32_t kind) const;
    virtual Declaration* Clone() const = 0;
    // The declaration as source text; container is the declaration holding it.
    virtual QUORstring Print(const Declaration* container) const = 0;
    virtual void CopyInto(Declaration* target) const;
    virtual QUORstring ScopeName(uint8_t scope) const;

protected:
    QUORstring mDeclarationName;
    int32_t mSourceLine;
};

// A list of declarations that holds one lock on each; the locks go, in list
// order, when the list is released or destroyed.
template <class T>
class LockedList {
public:
    LockedList() {}
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;
    ~LockedList() { ReleaseAll(); }

    uint32_t Add(T* item) {
        item->Lock();
        return mItems.Append(item);
    }
    void Insert(uint32_t index, T* item) {
        item->Lock();
        mItems.Append(item);
        for (uint32_t i = mItems.size() - 1; i > index; --i) mItems[i] = mItems[i - 1];
        mItems[index] = item;
    }
    uint32_t size() const { return mItems.size(); }
    T* operator[](uint32_t index) const { return mItems[index]; }

    void ReleaseAll() {
        for (uint32_t i = 0; i < mItems.size(); ++i) mItems[i]->Unlock();
        mItems.SetCapacity(0);
    }

private:
    SimpleVector<T*> mItems;
};

// A locked list whose declarations are also found by name, case-blind; a
// later declaration of a name takes the index entry over, and both stay in
// the list.
template <class T>
class IndexedList {
public:
    explicit IndexedList(uint32_t binCount) : mIndex(binCount) {}

    uint32_t Add(T* item) {
        uint32_t at = mItems.Add(item);
        mIndex.SetEntry(item->GetName(), at);
        return at;
    }
    T* Find(const QUORstring& name) const {
        uint32_t at = 0;
        return mIndex.GetEntry(name, &at) ? mItems[at] : nullptr;
    }
    // hash: the name's CaseBlindHash.
    T* Find(const QUORstring& name, uint32_t hash) const {
        uint32_t at = 0;
        return mIndex.GetEntry(name, hash, &at) ? mItems[at] : nullptr;
    }
    const LockedList<T>& Items() const { return mItems; }
    // Whether no two declarations share a name: then Find answers for each.
    bool NamesDistinct() const { return mIndex.Count() == mItems.size(); }
    void ReleaseAll() { mItems.ReleaseAll(); }

private:
    LockedList<T> mItems;
    stringmap<uint32_t> mIndex;
};

// A new declaration of the same class with this one's contents.
template <class T>
T* CloneOf(const T& original) {
    T* copy = new T;
    original.CopyInto(copy);
    return copy;
}

// The texts of every declaration of a list printed with that container.
template <class T>
QUORstring PrintAll(const LockedList<T>& list, const Declaration* container) {
    QUORstring text;
    for (uint32_t i = 0; i < list.size(); ++i) text += list[i]->Print(container);
    return text;
}

// "name As Type" as declarations print it: an array shows its brackets after
// the name and its element type after As.
QUORstring NameAsType(const QUORstring& name, const DataType& type);

// The miner marks a block it cannot read; the reason is not kept.
void SetFailed(bool* failed, const char* reason);
