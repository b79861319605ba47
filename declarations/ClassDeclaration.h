// A script class: superclass, interfaces, members, and the counts the class
// layout fills in; member lookups follow the superclass chain.
#pragma once

#include "declarations/ConstantDeclaration.h"
#include "declarations/EventHandlerBinding.h"
#include "declarations/MethodContainer.h"
#include "declarations/PropertyDeclaration.h"
#include "declarations/TypeDeclaration.h"
#include "engine/SimpleVector.h"

class ClassDeclaration : public TypeDeclaration, public MethodContainer {
public:
    ClassDeclaration();
    ~ClassDeclaration() override;

    bool IsA(uint32_t kind) const override { return kClass == kind || kType == kind; }
    ClassDeclaration* Clone() const override;
    QUORstring Print(const Declaration* container) const override;
    void CopyInto(Declaration* target) const override;
    DataType GetDataType() const override;

    // This class's matches first, then the inherited ones it does not
    // override, nearest superclass first; private ones are never inherited.
    MethodListRef FindMethods(const QUORstring& name, uint8_t callKind) const override;

    void AddProperty(PropertyDeclaration* property);
    PropertyDeclaration* FindProperty(const QUORstring& name) const;
    void AddEvent(MethodDeclaration* event);
    MethodDeclaration* FindEvent(const QUORstring& name) const;
    void AddEventHandler(EventHandlerBinding* binding);
    EventHandlerBinding* FindEventHandler(const QUORstring& eventName) const;
    void AddConstant(ConstantDeclaration* constant);
    ConstantDeclaration* FindConstant(const QUORstring& name) const;
    bool Implements(const Declaration* declaration) const;

    void SetSuperclassName(const QUORstring& name) { mSuperclassName = name; }
    QUORstring GetSuperclassName() const { return mSuperclassName; }
    void SetSuperclass(ClassDeclaration* parent);
    ClassDeclaration* GetSuperclass() const { return mSuperclass; }
    DataType GetInterfaceType(uint32_t index) const { return mInterfaces[index]; }

    const LockedList<PropertyDeclaration>& Properties() const { return mProperties.Items(); }
    const LockedList<MethodDeclaration>& Events() const { return mEvents.Items(); }
    bool EventNamesDistinct() const { return mEvents.NamesDistinct(); }
    const LockedList<EventHandlerBinding>& EventHandlers() const { return mHandlers; }
    const LockedList<ConstantDeclaration>& Constants() const { return mConstants; }

    // Filled by the class layout of the resolution step.
    uint32_t mPropertyCount;
    uint32_t mVirtualMethodCount;
    uint32_t mNonVirtualMethodCount;
    uint32_t mFieldBytes;
    uint32_t mEventSlotCount;
    // Set: New on the class is refused.
    uint8_t mNoNew;
    // Interface types; the resolution step puts the superclass's in front.
    SimpleVector<DataType> mInterfaces;

private:
    IndexedList<PropertyDeclaration> mProperties;
    IndexedList<MethodDeclaration> mEvents;
    LockedList<EventHandlerBinding> mHandlers;
    LockedList<ConstantDeclaration> mConstants;
    QUORstring mSuperclassName;
    ClassDeclaration* mSuperclass;  // not locked
};
